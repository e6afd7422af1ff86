// ParamImage.h - descriptor images measured and written in line, for the catalogue's loops.
//
// A catalogue save measures and writes hundreds of thousands of descriptors. Here a
// descriptor's parameter is recognised by its exact class (its virtual table, read once),
// so the library's own classes are measured and written without a virtual call and
// without asking the byte order per field; texts in rooms are measured a word at a time.
// Any other class, and a parameter holding a device table, is asked through its virtual
// functions as before. The bytes written are exactly those of ParameterDesc::Save.
#ifndef KORUTIL_PARAM_PARAMIMAGE_H
#define KORUTIL_PARAM_PARAMIMAGE_H

#include <korutil/Parameter.h>

#include <cstdint>
#include <cstring>

#include "param/ImageIO.h"
#include "param/ParamAccess.h"

namespace korimage {

// The exact classes a descriptor's parameter may have, by the first word of the object.
enum ParamClass { kOtherClass, kSimpleClass, kSubRangeClass, kSubRangeRealClass,
                  kSubRangeLRealClass, kEnumClass };

struct ParamClassTable {
  const void* simple;
  const void* subRange;
  const void* subRangeReal;
  const void* subRangeLReal;
  const void* enumeration;
};

// The virtual tables of the library's classes, found once from objects of each class.
const ParamClassTable& ParamClasses();

inline const void* FirstWord(const void* object) {
  const void* word;
  std::memcpy(&word, object, sizeof word);
  return word;
}

// The class of `p`; kOtherClass for every class not named here (derived ones included),
// which keeps its virtual functions.
inline ParamClass ClassOf(const Parameter& p, const ParamClassTable& classes) {
  const void* table = FirstWord(&p);
  if (table == classes.simple) return kSimpleClass;
  if (table == classes.subRange) return kSubRangeClass;
  if (table == classes.subRangeReal) return kSubRangeRealClass;
  if (table == classes.subRangeLReal) return kSubRangeLRealClass;
  if (table == classes.enumeration) return kEnumClass;
  return kOtherClass;
}

template <bool Swap, typename W>
inline unsigned char* PutWord(unsigned char* cursor, W value) {
  if (Swap) value = Reverse(value);
  std::memcpy(cursor, &value, sizeof value);
  return cursor + sizeof value;
}

template <bool Swap>
inline unsigned char* Put32(unsigned char* cursor, const void* field) {
  std::uint32_t v;
  std::memcpy(&v, field, 4);
  return PutWord<Swap>(cursor, v);
}

template <bool Swap>
inline unsigned char* Put64(unsigned char* cursor, const void* field) {
  std::uint64_t v;
  std::memcpy(&v, field, 8);
  return PutWord<Swap>(cursor, v);
}

// A text of known length and its zero byte.
inline unsigned char* PutText(unsigned char* cursor, const char* text, std::size_t length) {
  if (length < 16)
    CopyShort(cursor, text, length + 1);
  else
    std::memcpy(cursor, text, length + 1);
  return cursor + length + 1;
}

// A slot's text (null: the empty text). With `Wide`, a text in its room is written with
// the whole room in one move: the bytes after its zero byte land where the following fields
// go and are overwritten by them, so the caller must own `Capacity` bytes from `cursor` on.
template <std::size_t Capacity, bool Wide>
inline unsigned char* PutSlotText(unsigned char* cursor, const char* text, const char* room) {
  if (!text) {
    *cursor = 0;
    return cursor + 1;
  }
  if (Wide && text == room) {
    const std::size_t length = RoomTextLength<Capacity>(room);
    if (length < Capacity) {
      std::memcpy(cursor, room, Capacity);
      return cursor + length + 1;
    }
  }
  return PutText(cursor, text, SlotTextLength<Capacity>(text, room));
}

}  // namespace korimage

// The image size of `p`, as p.GetSize() gives it.
inline unsigned long KorParamAccess::ParamSize(Parameter& p,
                                               const korimage::ParamClassTable& classes) {
  using namespace korimage;
  const ParamClass kind = ClassOf(p, classes);
  if (kind == kOtherClass) return p.GetSize();
  unsigned long size = BaseSize(p);
  switch (kind) {
    case kSubRangeClass:
    case kSubRangeRealClass: return size + 8;
    case kSubRangeLRealClass: return size + 16;
    case kEnumClass: {
      ParameterEnum& e = static_cast<ParameterEnum&>(p);
      size += 4 + 5ul * e.m_nCount;
      for (unsigned int i = 0; i < e.m_nCount; ++i) {
        const EnumVal& entry = *e.m_ppValues[i];
        size += SlotTextLength<sizeof entry.m_acTextRoom>(entry.m_pszText, entry.m_acTextRoom);
      }
      return size;
    }
    default: return size;
  }
}

// Writes the image of `p` as p.Save(cursor, Swap) does; returns the end. `Wide`: the
// caller owns 16 bytes past it (see PutSlotText).
template <bool Swap, bool Wide>
inline unsigned char* KorParamAccess::SaveParam(Parameter& p, unsigned char* cursor,
                                                const korimage::ParamClassTable& classes) {
  using namespace korimage;
  const ParamClass kind = ClassOf(p, classes);
  if (kind == kOtherClass) return p.Save(cursor, Swap ? 1 : 0);
  cursor = SaveBase<Swap>(p, cursor);
  switch (kind) {
    case kSubRangeClass: {
      ParameterSubRange& s = static_cast<ParameterSubRange&>(p);
      cursor = Put32<Swap>(cursor, &s.m_lLower);
      return Put32<Swap>(cursor, &s.m_lUpper);
    }
    case kSubRangeRealClass: {
      ParameterSubRangeReal& s = static_cast<ParameterSubRangeReal&>(p);
      cursor = Put32<Swap>(cursor, &s.m_fLower);
      return Put32<Swap>(cursor, &s.m_fUpper);
    }
    case kSubRangeLRealClass: {
      ParameterSubRangeLReal& s = static_cast<ParameterSubRangeLReal&>(p);
      cursor = Put64<Swap>(cursor, &s.m_dLower);
      return Put64<Swap>(cursor, &s.m_dUpper);
    }
    case kEnumClass: {
      ParameterEnum& e = static_cast<ParameterEnum&>(p);
      cursor = Put32<Swap>(cursor, &e.m_nCount);
      for (unsigned int i = 0; i < e.m_nCount; ++i) {
        const EnumVal& entry = *e.m_ppValues[i];
        cursor = Put32<Swap>(cursor, &entry.m_lValue);
        cursor = PutSlotText<sizeof entry.m_acTextRoom, Wide>(cursor, entry.m_pszText,
                                                        entry.m_acTextRoom);
      }
      return cursor;
    }
    default: return cursor;
  }
}

// A descriptor's image size, as desc.GetSize() gives it.
inline unsigned long KorParamAccess::DescSize(ParameterDesc& desc,
                                              const korimage::ParamClassTable& classes) {
  using namespace korimage;
  const unsigned long texts =
      SlotTextLength<sizeof desc.m_acNameRoom>(desc.m_pszName, desc.m_acNameRoom) +
      SlotTextLength<sizeof desc.m_acCommentRoom>(desc.m_pszComment, desc.m_acCommentRoom);
  // Size and id fields, both texts' zero bytes, and a missing parameter's PT_NONE code.
  return texts + 10 + (desc.m_pParameter ? ParamSize(*desc.m_pParameter, classes) : 4);
}

// Writes a descriptor's image as desc.Save(cursor, Swap) does; returns the end. The size
// field is written last, from what the parts took. `Wide` (see PutSlotText): the caller
// owns 16 bytes past the descriptor's image.
template <bool Swap, bool Wide>
inline unsigned char* KorParamAccess::SaveDesc(ParameterDesc& desc, unsigned char* cursor,
                                               const korimage::ParamClassTable& classes) {
  using namespace korimage;
  unsigned char* next = Put32<Swap>(cursor + 4, &desc.m_lId);
  next = PutSlotText<sizeof desc.m_acNameRoom, Wide>(next, desc.m_pszName, desc.m_acNameRoom);
  next = PutSlotText<sizeof desc.m_acCommentRoom, Wide>(next, desc.m_pszComment,
                                                  desc.m_acCommentRoom);
  if (desc.m_pParameter) {
    next = SaveParam<Swap, Wide>(*desc.m_pParameter, next, classes);
  } else {
    const std::int32_t none = PT_NONE;
    next = Put32<Swap>(next, &none);
  }
  PutWord<Swap>(cursor, static_cast<std::uint32_t>(next - cursor));
  return next;
}

inline unsigned long KorParamAccess::BaseSize(Parameter& p) {
  if (p.m_type == PT_STRING) return 5 + korimage::TextLengthOrZero(p.m_pszValue);
  return 4 + ValueWidth(p.m_type);
}

template <bool Swap>
inline unsigned char* KorParamAccess::SaveBase(Parameter& p, unsigned char* cursor) {
  using namespace korimage;
  cursor = Put32<Swap>(cursor, &p.m_type);
  if (p.m_type == PT_STRING) {
    if (!p.m_pszValue) {
      *cursor = 0;
      return cursor + 1;
    }
    return PutText(cursor, p.m_pszValue, TextLength(p.m_pszValue));
  }
  switch (ValueWidth(p.m_type)) {
    case 1: *cursor = p.m_abValue[0]; return cursor + 1;
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, p.m_abValue, 2);
      return PutWord<Swap>(cursor, v);
    }
    case 4: return Put32<Swap>(cursor, p.m_abValue);
    case 8: return Put64<Swap>(cursor, p.m_abValue);
    default: return cursor;
  }
}

#endif
