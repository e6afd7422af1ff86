// ParamAccess.h - the library's own access to the parameter classes: value storage, image
// reading shared by trusted and checked loads, and the factory that picks a class by code.
//
// Every reader returns false on a malformed image (checked readers only; trusted readers
// never fail) and may then leave its object half read; the public entry point empties it.
#ifndef KORUTIL_PARAM_PARAMACCESS_H
#define KORUTIL_PARAM_PARAMACCESS_H

#include <korutil/Parameter.h>

#include <cstdint>
#include <cstring>

#include "param/ImageIO.h"
#include "param/ParamTypes.h"

class KorParamAccess {
public:
  // Value storage as a number. While the type code is PT_STRING the storage holds the owned
  // text's pointer (a trusted Load may give any class that code): numbers then read as 0 and
  // writing one changes nothing, so the pointer is never overwritten.
  template <typename T>
  static T Value(const Parameter& p) {
    T value = T();
    if (p.m_type != PT_STRING) std::memcpy(&value, p.m_abValue, sizeof value);
    return value;
  }
  template <typename T>
  static void SetValue(Parameter& p, T value) {
    if (p.m_type != PT_STRING) std::memcpy(p.m_abValue, &value, sizeof value);
  }

  // Bytes of the value in the base image for a code other than PT_STRING: 0, 1, 2, 4 or 8.
  // In line, since catalogue saves ask it once per parameter.
  static unsigned ValueWidth(int code) {
    const KorParamTypeInfo* row = KorParamType(code);
    return row ? row->width : 0;
  }

  // The base image (Parameter.cpp): reads type code and value and replaces the object's;
  // a checked reader changes nothing when it fails.
  static bool ReadBase(Parameter& p, KorImageReader& reader);
  // Frees the text, zeroes the value and sets the type code.
  static void EmptyBase(Parameter& p, ParameterType type);

  // A subrange's stored bounds and its type code, for the code the three classes share.
  template <typename T>
  struct SubRangeFields {
    T& lower;
    T& upper;
    ParameterType code;
  };
  static SubRangeFields<int> Fields(ParameterSubRange& p) {
    return {p.m_lLower, p.m_lUpper, PT_SUBRANGE};
  }
  static SubRangeFields<float> Fields(ParameterSubRangeReal& p) {
    return {p.m_fLower, p.m_fUpper, PT_SUBRANGE_REAL};
  }
  static SubRangeFields<double> Fields(ParameterSubRangeLReal& p) {
    return {p.m_dLower, p.m_dUpper, PT_SUBRANGE_LREAL};
  }

  // A subrange image: the base, then lower and upper bound. P is one of the three classes.
  template <class P>
  static bool ReadSubRange(P& p, KorImageReader& reader);
  // The images of the other classes, each in its own source file.
  static bool ReadEnumVal(EnumVal& entry, KorImageReader& reader);
  static bool ReadEnum(ParameterEnum& p, KorImageReader& reader);
  static bool ReadDesc(ParameterDesc& desc, KorImageReader& reader);
  static void EmptyDesc(ParameterDesc& desc);
  // Sets the texts of a descriptor that has none yet, or replaces them (null: none).
  static void InitDesc(ParameterDesc& desc, const char* name, const char* comment);

  // The factory (ParameterFactory.cpp): the one place that knows which class belongs to a
  // type code and how to read, copy, empty and compare each class.
  //
  // Parameters are made either on the heap (`room` null) or in a descriptor's parameter room
  // (kParameterRoom bytes; a class too large for it still goes to the heap). Destroy ends
  // one of either kind; `room` is the room it may have been made in.
  static const unsigned kParameterRoom = 40;
  static void Destroy(Parameter* p, void* room);
  // A new parameter of the class for `code` in its initial state; null without memory.
  static Parameter* Create(ParameterType code, void* room = 0);
  static Parameter* CreateSubRange(long lower, long upper, void* room);
  static Parameter* CreateSubRange(float lower, float upper, void* room);
  static Parameter* CreateSubRange(double lower, double upper, void* room);
  // A copy of `values` (a new empty one for null), as Duplicate makes it.
  static Parameter* CopyEnum(ParameterEnum* values, void* room);
  // A copy of `table` at index 0 (a new empty one for null).
  static Parameter* CopyDeviceTable(ParameterDeviceTable* table, void* room);
  // Reads the image at the reader's cursor into a new parameter of the class its code
  // calls for; null (nothing leaked) on a malformed image or without memory.
  static Parameter* ReadNew(KorImageReader& reader, void* room = 0);
  // Reads an image into `p` by its own class.
  static bool Read(Parameter& p, KorImageReader& reader);
  // Empties `p` by its own class: value zero, no text, bounds zero, no entries; type code
  // `type`.
  static void Empty(Parameter& p, ParameterType type);
  // An independent deep copy of `source`, of the same class, as a descriptor copies it: a
  // device table's copy starts at index 0. Null without memory.
  static Parameter* Clone(Parameter& source, void* room = 0);
  // Whether `copy`, made from `source` by a copy constructor or Clone, holds every owned part
  // of it: a copy made while memory ran out may lack texts, entries or devices. Looks at one
  // level only: device tables inside are whole or empty, so their counts tell.
  static bool CopiedWhole(Parameter& copy, Parameter& source);
  static bool CopiedWhole(ParameterDesc& copy, ParameterDesc& source);
  // Equality of two parameters that both carry PT_DEVICETABLE.
  static int EqualDeviceTables(Parameter& a, Parameter& b);

  // The images (ParamImage.h): each layout once, with the byte order a template argument;
  // the classes' GetSize and Save and the catalogue's loops use these. `Wide`: the caller
  // owns 16 bytes past the image, so texts in rooms may be moved with their whole room.
  static unsigned long BaseSize(Parameter& p);
  template <bool Swap>
  static unsigned char* SaveBase(Parameter& p, unsigned char* cursor);
  template <bool Swap, class P>
  static unsigned char* SaveSubRange(P& p, unsigned char* cursor);
  static unsigned long EnumValSize(EnumVal& entry);
  template <bool Swap, bool Wide>
  static unsigned char* SaveEnumVal(EnumVal& entry, unsigned char* cursor);
  static unsigned long EnumSize(ParameterEnum& p);
  template <bool Swap, bool Wide>
  static unsigned char* SaveEnum(ParameterEnum& p, unsigned char* cursor);
  // A descriptor's parameter by its exact class: the library's own classes without a
  // virtual call, any other through its GetSize and Save.
  static unsigned long ParamSize(Parameter& p);
  template <bool Swap, bool Wide>
  static unsigned char* SaveParam(Parameter& p, unsigned char* cursor);
  static unsigned long DescSize(ParameterDesc& desc);
  template <bool Swap, bool Wide>
  static unsigned char* SaveDesc(ParameterDesc& desc, unsigned char* cursor);
};

template <class P>
bool KorParamAccess::ReadSubRange(P& p, KorImageReader& reader) {
  std::int32_t code;
  const auto fields = Fields(p);
  if (reader.Checked() && (!reader.PeekI32(code) || code != fields.code)) return false;
  if (!ReadBase(p, reader)) return false;
  auto lower = fields.lower, upper = fields.upper;
  if (!reader.GetField(&lower, sizeof lower) || !reader.GetField(&upper, sizeof upper)) {
    return false;
  }
  fields.lower = lower;
  fields.upper = upper;
  return true;
}

// The low 32 bits of a step, as the stored 32-bit arithmetic sees it on every platform.
inline std::int32_t KorParamStep32(long step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long>(step)));
}

// A `long` limited to the signed 32-bit range of the stored fields.
inline std::int32_t KorParamClamp32(long value) {
  if (value > 2147483647L) return 2147483647;
  if (value < -2147483647L - 1) return -2147483647 - 1;
  return static_cast<std::int32_t>(value);
}

#endif
