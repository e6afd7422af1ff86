// ParamTypes.h - one row per parameter type code: its name, value width, kind and range.
//
// Every fact about a type code that the parameter classes, the images and the korutil tool
// need stands here once: adding or checking a type is one row.
#ifndef KORUTIL_PARAM_PARAMTYPES_H
#define KORUTIL_PARAM_PARAMTYPES_H

#include <korutil/Parameter.h>

#include <cstdint>

// How a value of a type is held and shown.
enum KorParamKind {
  KPK_NONE,           // no value (PT_NONE)
  KPK_BOOL,           // one byte, 0 or 1, shown "True" / "False"
  KPK_SIGNED,         // a two's complement integer, shown in decimal
  KPK_UNSIGNED,       // an unsigned integer, shown in decimal
  KPK_BITS,           // an unsigned integer, shown as 16# and all its hexadecimal digits
  KPK_TIME,           // unsigned milliseconds, shown with "ms"
  KPK_REAL,           // a binary floating-point number of `width` bytes
  KPK_STRING,         // a text of its own instead of a value
  KPK_SUBRANGE,       // a 32-bit signed value between two bounds
  KPK_SUBRANGE_REAL,  // a floating-point value of `width` bytes between two bounds
  KPK_ENUM,           // a 32-bit entry value
  KPK_DEVICETABLE,    // a device table and a selected index
};

struct KorParamTypeInfo {
  ParameterType code;
  const char* name;  // the type text of an elementary type; the kind's name otherwise
  unsigned width;    // bytes of the value in the base image: 0, 1, 2, 4 or 8
  KorParamKind kind;
  // The range of a whole-number value: the integer kinds, BOOL as 0..1, TIME in
  // milliseconds, SUBRANGE and ENUM as 32-bit numbers, DEVICETABLE's index; 0..0 where the
  // value is not a whole number.
  std::int64_t lower;
  std::int64_t upper;
};

// The rows in code order: kKorParamTypes[code].code == code.
constexpr KorParamTypeInfo kKorParamTypes[] = {
    {PT_NONE, "NONE", 0, KPK_NONE, 0, 0},
    {PT_BOOL, "BOOL", 1, KPK_BOOL, 0, 1},
    {PT_SINT, "SINT", 1, KPK_SIGNED, -128, 127},
    {PT_INT, "INT", 2, KPK_SIGNED, -32768, 32767},
    {PT_DINT, "DINT", 4, KPK_SIGNED, -2147483647 - 1, 2147483647},
    {PT_BYTE, "BYTE", 1, KPK_BITS, 0, 255},
    {PT_WORD, "WORD", 2, KPK_BITS, 0, 65535},
    {PT_DWORD, "DWORD", 4, KPK_BITS, 0, 4294967295ll},
    {PT_REAL, "REAL", 4, KPK_REAL, 0, 0},
    {PT_LREAL, "LREAL", 8, KPK_REAL, 0, 0},
    {PT_STRING, "STRING", 0, KPK_STRING, 0, 0},
    {PT_TIME, "TIME", 4, KPK_TIME, 0, 4294967295ll},
    {PT_SUBRANGE, "SUBRANGE", 4, KPK_SUBRANGE, -2147483647 - 1, 2147483647},
    {PT_SUBRANGE_REAL, "SUBRANGE_REAL", 4, KPK_SUBRANGE_REAL, 0, 0},
    {PT_SUBRANGE_LREAL, "SUBRANGE_LREAL", 8, KPK_SUBRANGE_REAL, 0, 0},
    {PT_ENUM, "ENUM", 4, KPK_ENUM, -2147483647 - 1, 2147483647},
    {PT_USINT, "USINT", 1, KPK_UNSIGNED, 0, 255},
    {PT_UINT, "UINT", 2, KPK_UNSIGNED, 0, 65535},
    {PT_UDINT, "UDINT", 4, KPK_UNSIGNED, 0, 4294967295ll},
    {PT_DEVICETABLE, "DEVICETABLE", 0, KPK_DEVICETABLE, 0, 4294967295ll},
};

constexpr int kKorParamTypeCount = sizeof kKorParamTypes / sizeof kKorParamTypes[0];

// The row of `code`, or null for a code outside 0..19.
inline const KorParamTypeInfo* KorParamType(int code) {
  return code >= 0 && code < kKorParamTypeCount ? &kKorParamTypes[code] : nullptr;
}

// Whether the row's parameter is all type code and value (the class ParameterSimple holds):
// no bounds, entries or table besides.
inline bool KorParamIsElementary(const KorParamTypeInfo& row) {
  switch (row.kind) {
    case KPK_BOOL:
    case KPK_SIGNED:
    case KPK_UNSIGNED:
    case KPK_BITS:
    case KPK_TIME:
    case KPK_REAL:
    case KPK_STRING:
      return true;
    default:
      return false;
  }
}

// Whether values of the row are whole numbers limited to [lower, upper].
inline bool KorParamIsInteger(const KorParamTypeInfo& row) {
  return row.kind == KPK_SIGNED || row.kind == KPK_UNSIGNED || row.kind == KPK_BITS ||
         row.kind == KPK_TIME;
}

namespace korparamtypes {
constexpr bool InCodeOrder(int i) {
  return i == kKorParamTypeCount || (kKorParamTypes[i].code == i && InCodeOrder(i + 1));
}
static_assert(kKorParamTypeCount == PT_DEVICETABLE + 1, "one row per type code");
static_assert(InCodeOrder(0), "rows stand in code order");
}  // namespace korparamtypes

#endif
