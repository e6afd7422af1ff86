// ParameterValue.cpp - the exact stored value of a parameter and its type names.
#include "tools/ParameterValue.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Name and whole-number range of each type code; the range is 0..0 where the value is not
// a whole number.
struct TypeFacts {
  const char* name;
  long long lowest, highest;
};
const TypeFacts kTypes[] = {
    {"NONE", 0, 0},          {"BOOL", 0, 1},
    {"SINT", -128, 127},     {"INT", -32768, 32767},
    {"DINT", INT32_MIN, INT32_MAX}, {"BYTE", 0, 255},
    {"WORD", 0, 65535},      {"DWORD", 0, UINT32_MAX},
    {"REAL", 0, 0},          {"LREAL", 0, 0},
    {"STRING", 0, 0},        {"TIME", 0, UINT32_MAX},
    {"SUBRANGE", INT32_MIN, INT32_MAX}, {"SUBRANGE_REAL", 0, 0},
    {"SUBRANGE_LREAL", 0, 0}, {"ENUM", INT32_MIN, INT32_MAX},
    {"USINT", 0, 255},       {"UINT", 0, 65535},
    {"UDINT", 0, UINT32_MAX}, {"DEVICETABLE", 0, UINT32_MAX}};
const int kTypeCount = sizeof kTypes / sizeof kTypes[0];

}  // namespace

unsigned int ValueWidth(ParameterType type) {
  switch (type) {
    case PT_BOOL:
    case PT_SINT:
    case PT_BYTE:
    case PT_USINT: return 1;
    case PT_INT:
    case PT_WORD:
    case PT_UINT: return 2;
    case PT_DINT:
    case PT_DWORD:
    case PT_REAL:
    case PT_TIME:
    case PT_SUBRANGE:
    case PT_SUBRANGE_REAL:
    case PT_ENUM:
    case PT_UDINT: return 4;
    case PT_LREAL:
    case PT_SUBRANGE_LREAL: return 8;
    default: return 0;
  }
}

void ReadValueBytes(Parameter& parameter, unsigned char bytes[8]) {
  std::memset(bytes, 0, 8);
  const unsigned int width = ValueWidth(parameter.GetType());
  if (width == 0) return;
  // The value follows the 4-byte type code in every parameter class's image. Most images are
  // short (an enumeration's holds its entries too): those are saved on the stack.
  const unsigned long size = parameter.GetSize();
  if (size < 4 + width) return;
  unsigned char small[256];
  std::vector<unsigned char> large(size > sizeof small ? size : 0);
  unsigned char* image = size > sizeof small ? large.data() : small;
  parameter.Save(image, 0);
  std::memcpy(bytes, image + 4, width);
}

void WriteValueBytes(Parameter& parameter, const unsigned char bytes[8]) {
  const ParameterType type = parameter.GetType();
  const unsigned int width = ValueWidth(type);
  if (width == 0) return;
  unsigned char image[12];
  const int code = type;
  std::memcpy(image, &code, 4);
  std::memcpy(image + 4, bytes, width);
  // The base class's own Load reads only the type code and the value, so the bounds and
  // entries of the derived classes stay as they are.
  parameter.Parameter::Load(image, 0);
}

const char* TypeName(int type) { return type >= 0 && type < kTypeCount ? kTypes[type].name : ""; }

int TypeFromName(const std::string& name) {
  for (int i = 0; i < kTypeCount; ++i) {
    const char* known = kTypes[i].name;
    size_t k = 0;
    while (k < name.size() && known[k] &&
           std::toupper(static_cast<unsigned char>(name[k])) == known[k])
      ++k;
    if (k == name.size() && !known[k]) return i;
  }
  return -1;
}

bool IntegerRange(int type, long long* lowest, long long* highest) {
  if (type < 0 || type >= kTypeCount || kTypes[type].lowest == kTypes[type].highest) return false;
  *lowest = kTypes[type].lowest;
  *highest = kTypes[type].highest;
  return true;
}
