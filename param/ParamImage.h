// ParamImage.h - the images of parameters and descriptors, each layout written in one place.
//
// Every writer here has the byte order as a template argument, so a field is one copy and,
// for the other byte order, one reversal, without asking the order per field. The classes'
// GetSize and Save call these, and so do the catalogue's loops, which measure and write
// hundreds of thousands of descriptors: there a descriptor's parameter is recognised by its
// exact class (typeid) and the library's own classes are written without a virtual call.
// Any other class, and a parameter holding a device table, is asked through its virtual
// functions. Texts in rooms are measured a word at a time.
#ifndef KORUTIL_PARAM_PARAMIMAGE_H
#define KORUTIL_PARAM_PARAMIMAGE_H

#include <korutil/Parameter.h>

#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "param/ImageIO.h"
#include "param/ParamAccess.h"

namespace korimage {

// The exact classes a descriptor's parameter may have.
enum ParamClass {
  kOtherClass,
  kSimpleClass,
  kSubRangeClass,
  kSubRangeRealClass,
  kSubRangeLRealClass,
  kEnumClass
};

// The class of `p`: kOtherClass for every class not named here, derived ones included,
// which keep their virtual functions. The type_info objects are compared by address: the
// library's classes have theirs in the library, and should a copy ever be met elsewhere,
// the object is merely written through its virtual functions, with the same bytes.
inline ParamClass ClassOf(const Parameter& p) {
  const std::type_info* type = &typeid(p);
  if (type == &typeid(ParameterSimple)) return kSimpleClass;
  if (type == &typeid(ParameterSubRange)) return kSubRangeClass;
  if (type == &typeid(ParameterSubRangeReal)) return kSubRangeRealClass;
  if (type == &typeid(ParameterSubRangeLReal)) return kSubRangeLRealClass;
  if (type == &typeid(ParameterEnum)) return kEnumClass;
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

// ---- the parameter classes' images: the base (type code and value), then what each
// class adds ----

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
    case 1:
      *cursor = p.m_abValue[0];
      return cursor + 1;
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, p.m_abValue, 2);
      return PutWord<Swap>(cursor, v);
    }
    case 4:
      return Put32<Swap>(cursor, p.m_abValue);
    case 8:
      return Put64<Swap>(cursor, p.m_abValue);
    default:
      return cursor;
  }
}

// Subranges: the base, then lower and upper bound, each 4 or 8 bytes wide.
template <bool Swap, class P>
inline unsigned char* KorParamAccess::SaveSubRange(P& p, unsigned char* cursor) {
  const auto fields = Fields(p);
  cursor = SaveBase<Swap>(p, cursor);
  if (sizeof fields.lower == 8) {
    cursor = korimage::Put64<Swap>(cursor, &fields.lower);
    return korimage::Put64<Swap>(cursor, &fields.upper);
  }
  cursor = korimage::Put32<Swap>(cursor, &fields.lower);
  return korimage::Put32<Swap>(cursor, &fields.upper);
}

// An enumeration entry: its value and its text (null: the empty text).
inline unsigned long KorParamAccess::EnumValSize(EnumVal& entry) {
  return 5 +
         korimage::SlotTextLength<sizeof entry.m_acTextRoom>(entry.m_pszText, entry.m_acTextRoom);
}

template <bool Swap, bool Wide>
inline unsigned char* KorParamAccess::SaveEnumVal(EnumVal& entry, unsigned char* cursor) {
  cursor = korimage::Put32<Swap>(cursor, &entry.m_lValue);
  return korimage::PutSlotText<sizeof entry.m_acTextRoom, Wide>(cursor, entry.m_pszText,
                                                                entry.m_acTextRoom);
}

// An enumeration: the base, the entry count and the entries.
inline unsigned long KorParamAccess::EnumSize(ParameterEnum& p) {
  unsigned long size = BaseSize(p) + 4;
  for (unsigned int i = 0; i < p.m_nCount; ++i) size += EnumValSize(*p.m_ppValues[i]);
  return size;
}

template <bool Swap, bool Wide>
inline unsigned char* KorParamAccess::SaveEnum(ParameterEnum& p, unsigned char* cursor) {
  cursor = korimage::Put32<Swap>(SaveBase<Swap>(p, cursor), &p.m_nCount);
  for (unsigned int i = 0; i < p.m_nCount; ++i)
    cursor = SaveEnumVal<Swap, Wide>(*p.m_ppValues[i], cursor);
  return cursor;
}

// ---- a descriptor's parameter by its exact class ----

// The image size of `p`, as p.GetSize() gives it.
inline unsigned long KorParamAccess::ParamSize(Parameter& p) {
  using namespace korimage;
  switch (ClassOf(p)) {
    case kSimpleClass:
      return BaseSize(p);
    case kSubRangeClass:
    case kSubRangeRealClass:
      return BaseSize(p) + 8;
    case kSubRangeLRealClass:
      return BaseSize(p) + 16;
    case kEnumClass:
      return EnumSize(static_cast<ParameterEnum&>(p));
    default:
      return p.GetSize();
  }
}

// Writes the image of `p` as p.Save(cursor, Swap) does; returns the end. `Wide`: the
// caller owns 16 bytes past it (see PutSlotText).
template <bool Swap, bool Wide>
inline unsigned char* KorParamAccess::SaveParam(Parameter& p, unsigned char* cursor) {
  using namespace korimage;
  switch (ClassOf(p)) {
    case kSimpleClass:
      return SaveBase<Swap>(p, cursor);
    case kSubRangeClass:
      return SaveSubRange<Swap>(static_cast<ParameterSubRange&>(p), cursor);
    case kSubRangeRealClass:
      return SaveSubRange<Swap>(static_cast<ParameterSubRangeReal&>(p), cursor);
    case kSubRangeLRealClass:
      return SaveSubRange<Swap>(static_cast<ParameterSubRangeLReal&>(p), cursor);
    case kEnumClass:
      return SaveEnum<Swap, Wide>(static_cast<ParameterEnum&>(p), cursor);
    default:
      return p.Save(cursor, Swap ? 1 : 0);
  }
}

// ---- descriptors: size field, id, name, comment, then the parameter's image ----

inline unsigned long KorParamAccess::DescSize(ParameterDesc& desc) {
  using namespace korimage;
  const unsigned long texts =
      SlotTextLength<sizeof desc.m_acNameRoom>(desc.m_pszName, desc.m_acNameRoom) +
      SlotTextLength<sizeof desc.m_acCommentRoom>(desc.m_pszComment, desc.m_acCommentRoom);
  // Size and id fields, both texts' zero bytes, and a missing parameter's PT_NONE code.
  return texts + 10 + (desc.m_pParameter ? ParamSize(*desc.m_pParameter) : 4);
}

// Writes a descriptor's image; returns the end. The size field is written last, from what
// the parts took. `Wide` (see PutSlotText): the caller owns 16 bytes past the image.
template <bool Swap, bool Wide>
inline unsigned char* KorParamAccess::SaveDesc(ParameterDesc& desc, unsigned char* cursor) {
  using namespace korimage;
  unsigned char* next = Put32<Swap>(cursor + 4, &desc.m_lId);
  next = PutSlotText<sizeof desc.m_acNameRoom, Wide>(next, desc.m_pszName, desc.m_acNameRoom);
  next =
      PutSlotText<sizeof desc.m_acCommentRoom, Wide>(next, desc.m_pszComment, desc.m_acCommentRoom);
  if (desc.m_pParameter) {
    next = SaveParam<Swap, Wide>(*desc.m_pParameter, next);
  } else {
    const std::int32_t none = PT_NONE;
    next = Put32<Swap>(next, &none);
  }
  PutWord<Swap>(cursor, static_cast<std::uint32_t>(next - cursor));
  return next;
}

#endif
