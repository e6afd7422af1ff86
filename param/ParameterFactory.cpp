// ParameterFactory.cpp - the one place that maps a type code to its parameter class and
// reads, copies, empties and compares parameters by their class.
//
// A new parameter class joins the library here: in Create (its code), Read and Empty (its
// image and its empty state), Clone (its copy) and, for PT_DEVICETABLE, EqualDeviceTables.
#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <new>
#include <utility>

#include "device/DeviceAccess.h"
#include "param/ParamAccess.h"
#include "param/ParamImage.h"
#include "platform/PlatformHeap.h"

namespace {

// A new T, in `room` when one is given and T fits it, else on the heap (null without memory).
template <typename T, typename... Args>
T* Make(void* room, Args&&... args) {
  if (room && sizeof(T) <= KorParamAccess::kParameterRoom && alignof(T) <= 8)
    return new (room) T(std::forward<Args>(args)...);
  return KorNewExported<T>(std::forward<Args>(args)...);
}

}  // namespace

Parameter* KorParamAccess::Create(ParameterType code, void* room) {
  switch (code) {
    case PT_SUBRANGE:
      return Make<ParameterSubRange>(room, 0L, 0L);
    case PT_SUBRANGE_REAL:
      return Make<ParameterSubRangeReal>(room, 0.0f, 0.0f);
    case PT_SUBRANGE_LREAL:
      return Make<ParameterSubRangeLReal>(room, 0.0, 0.0);
    case PT_ENUM:
      return Make<ParameterEnum>(room);
    case PT_DEVICETABLE:
      return Make<ParameterDeviceTable>(room);
    default:
      return Make<ParameterSimple>(room, code);
  }
}

Parameter* KorParamAccess::CreateSubRange(long lower, long upper, void* room) {
  return Make<ParameterSubRange>(room, lower, upper);
}
Parameter* KorParamAccess::CreateSubRange(float lower, float upper, void* room) {
  return Make<ParameterSubRangeReal>(room, lower, upper);
}
Parameter* KorParamAccess::CreateSubRange(double lower, double upper, void* room) {
  return Make<ParameterSubRangeLReal>(room, lower, upper);
}
Parameter* KorParamAccess::CopyEnum(ParameterEnum* values, void* room) {
  return values ? Make<ParameterEnum>(room, *values) : Make<ParameterEnum>(room);
}
// The selection is not part of a device table's image, so a descriptor's copy of one
// starts at the first device, as a copy made through the image would.
Parameter* KorParamAccess::CopyDeviceTable(ParameterDeviceTable* table, void* room) {
  ParameterDeviceTable* copy =
      table ? Make<ParameterDeviceTable>(room, *table) : Make<ParameterDeviceTable>(room);
  if (copy) SetValue(*copy, static_cast<std::uint64_t>(0));
  return copy;
}

void KorParamAccess::Destroy(Parameter* p, void* room) {
  if (!p) return;
  if (static_cast<void*>(p) == room)
    p->~Parameter();  // virtual: the whole object of its class
  else
    delete p;
}

Parameter* KorParamAccess::ReadNew(KorImageReader& reader, void* room) {
  std::int32_t code;
  if (!reader.PeekI32(code)) return 0;
  Parameter* p = Create(static_cast<ParameterType>(code), room);
  if (!p) {
    reader.Fail();
    return 0;
  }
  // Create made the class of the code, so its reader is known without asking the object.
  bool ok;
  switch (code) {
    case PT_SUBRANGE:
      ok = ReadSubRange(*static_cast<ParameterSubRange*>(p), reader);
      break;
    case PT_SUBRANGE_REAL:
      ok = ReadSubRange(*static_cast<ParameterSubRangeReal*>(p), reader);
      break;
    case PT_SUBRANGE_LREAL:
      ok = ReadSubRange(*static_cast<ParameterSubRangeLReal*>(p), reader);
      break;
    case PT_ENUM:
      ok = ReadEnum(*static_cast<ParameterEnum*>(p), reader);
      break;
    case PT_DEVICETABLE:
      ok = KorDeviceAccess::ReadDeviceTableParam(*static_cast<ParameterDeviceTable*>(p), reader);
      break;
    default:
      ok = ReadBase(*p, reader);
      break;
  }
  if (!ok) {
    Destroy(p, room);
    return 0;
  }
  return p;
}

bool KorParamAccess::Read(Parameter& p, KorImageReader& reader) {
  if (ParameterSubRange* s = dynamic_cast<ParameterSubRange*>(&p)) return ReadSubRange(*s, reader);
  if (ParameterSubRangeReal* r = dynamic_cast<ParameterSubRangeReal*>(&p))
    return ReadSubRange(*r, reader);
  if (ParameterSubRangeLReal* l = dynamic_cast<ParameterSubRangeLReal*>(&p))
    return ReadSubRange(*l, reader);
  if (ParameterEnum* e = dynamic_cast<ParameterEnum*>(&p)) return ReadEnum(*e, reader);
  if (ParameterDeviceTable* t = dynamic_cast<ParameterDeviceTable*>(&p))
    return KorDeviceAccess::ReadDeviceTableParam(*t, reader);
  if (dynamic_cast<ParameterSimple*>(&p)) return ReadBase(p, reader);
  reader.Fail();  // a class whose image this library does not know
  return false;
}

void KorParamAccess::Empty(Parameter& p, ParameterType type) {
  if (ParameterSubRange* s = dynamic_cast<ParameterSubRange*>(&p)) {
    s->m_lLower = s->m_lUpper = 0;
  } else if (ParameterSubRangeReal* r = dynamic_cast<ParameterSubRangeReal*>(&p)) {
    r->m_fLower = r->m_fUpper = 0;
  } else if (ParameterSubRangeLReal* l = dynamic_cast<ParameterSubRangeLReal*>(&p)) {
    l->m_dLower = l->m_dUpper = 0;
  } else if (ParameterEnum* e = dynamic_cast<ParameterEnum*>(&p)) {
    e->Clear();
  } else if (ParameterDeviceTable* t = dynamic_cast<ParameterDeviceTable*>(&p)) {
    t->Clear();
  } else if (!dynamic_cast<ParameterSimple*>(&p)) {
    return;  // a class this library does not know keeps its state
  }
  EmptyBase(p, type);
}

Parameter* KorParamAccess::Clone(Parameter& source, void* room) {
  // The library's own classes by their exact type first: one comparison, where each
  // dynamic_cast below walks the class hierarchy.
  switch (korimage::ClassOf(source)) {
    case korimage::kSimpleClass:
      return Make<ParameterSimple>(room, static_cast<ParameterSimple&>(source));
    case korimage::kSubRangeClass:
      return Make<ParameterSubRange>(room, static_cast<ParameterSubRange&>(source));
    case korimage::kSubRangeRealClass:
      return Make<ParameterSubRangeReal>(room, static_cast<ParameterSubRangeReal&>(source));
    case korimage::kSubRangeLRealClass:
      return Make<ParameterSubRangeLReal>(room, static_cast<ParameterSubRangeLReal&>(source));
    case korimage::kEnumClass:
      return Make<ParameterEnum>(room, static_cast<ParameterEnum&>(source));
    default:
      break;
  }
  if (ParameterSimple* simple = dynamic_cast<ParameterSimple*>(&source))
    return Make<ParameterSimple>(room, *simple);
  if (ParameterSubRange* s = dynamic_cast<ParameterSubRange*>(&source))
    return Make<ParameterSubRange>(room, *s);
  if (ParameterSubRangeReal* r = dynamic_cast<ParameterSubRangeReal*>(&source))
    return Make<ParameterSubRangeReal>(room, *r);
  if (ParameterSubRangeLReal* l = dynamic_cast<ParameterSubRangeLReal*>(&source))
    return Make<ParameterSubRangeLReal>(room, *l);
  if (ParameterEnum* e = dynamic_cast<ParameterEnum*>(&source))
    return Make<ParameterEnum>(room, *e);
  if (ParameterDeviceTable* t = dynamic_cast<ParameterDeviceTable*>(&source))
    return CopyDeviceTable(t, room);
  // Any other class is copied through its own image.
  const unsigned long size = source.GetSize();
  unsigned char* image = static_cast<unsigned char*>(KorPlatformHeap().allocate(size));
  if (!image) return 0;
  source.Save(image, 0);
  Parameter* copy = Create(source.GetType(), room);
  if (copy) copy->Load(image, 0);
  KorPlatformHeap().release(image);
  return copy;
}

bool KorParamAccess::CopiedWhole(Parameter& copy, Parameter& source) {
  if (source.m_type == PT_STRING && source.m_pszValue && !copy.m_pszValue) return false;
  switch (korimage::ClassOf(source)) {
    case korimage::kSimpleClass:
    case korimage::kSubRangeClass:
    case korimage::kSubRangeRealClass:
    case korimage::kSubRangeLRealClass:
      return true;  // values only, besides the text checked above
    default:
      break;
  }
  // Classes are told apart by dynamic_cast alone: it works alike in every C++ ABI the
  // library is built for, while comparing type_info objects through libstdc++'s header
  // reads the wrong fields of Microsoft's type descriptors.
  if (ParameterEnum* e = dynamic_cast<ParameterEnum*>(&source)) {
    ParameterEnum* c = dynamic_cast<ParameterEnum*>(&copy);
    if (!c || c->m_nCount != e->m_nCount) return false;
    for (unsigned int i = 0; i < e->m_nCount; ++i)
      if (e->m_ppValues[i]->m_pszText && *e->m_ppValues[i]->m_pszText &&
          !c->m_ppValues[i]->m_pszText)
        return false;
    return true;
  }
  if (ParameterDeviceTable* t = dynamic_cast<ParameterDeviceTable*>(&source)) {
    ParameterDeviceTable* c = dynamic_cast<ParameterDeviceTable*>(&copy);
    if (!c) return false;
    return (c->m_pTable ? c->m_pTable->GetCount() : 0) ==
           (t->m_pTable ? t->m_pTable->GetCount() : 0);
  }
  if (dynamic_cast<ParameterSimple*>(&source) || dynamic_cast<ParameterSubRange*>(&source) ||
      dynamic_cast<ParameterSubRangeReal*>(&source) ||
      dynamic_cast<ParameterSubRangeLReal*>(&source))
    return true;                              // values only, besides the text checked above
  return copy.GetSize() == source.GetSize();  // a class copied through its image
}

bool KorParamAccess::CopiedWhole(ParameterDesc& copy, ParameterDesc& source) {
  if ((source.m_pszName && !copy.m_pszName) || (source.m_pszComment && !copy.m_pszComment))
    return false;
  if (!source.m_pParameter) return true;
  return copy.m_pParameter && CopiedWhole(*copy.m_pParameter, *source.m_pParameter);
}

int KorParamAccess::EqualDeviceTables(Parameter& a, Parameter& b) {
  return KorDeviceAccess::EqualDeviceTables(a, b);
}
