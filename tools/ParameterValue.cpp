// ParameterValue.cpp - the exact stored value of a parameter and its type names.
#include "tools/ParameterValue.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "param/ParamAccess.h"
#include "param/ParamTypes.h"

unsigned int ValueWidth(ParameterType type) {
  const KorParamTypeInfo* row = KorParamType(type);
  return row ? row->width : 0;
}

void ReadValueBytes(Parameter& parameter, unsigned char bytes[8]) {
  // The value storage holds the value in the machine's byte order, as the base image does.
  const uint64_t storage = KorParamAccess::Value<uint64_t>(parameter);
  std::memset(bytes, 0, 8);
  std::memcpy(bytes, &storage, ValueWidth(parameter.GetType()));
}

void WriteValueBytes(Parameter& parameter, const unsigned char bytes[8]) {
  const unsigned int width = ValueWidth(parameter.GetType());
  if (width == 0) return;
  // The storage as a load of the base image leaves it: the value's bytes, then zeros. The
  // bounds and entries of the derived classes stay as they are.
  unsigned char value[8] = {};
  std::memcpy(value, bytes, width);
  uint64_t storage;
  std::memcpy(&storage, value, 8);
  KorParamAccess::SetValue(parameter, storage);
}

namespace {
template <typename T>
long long StoredAs(const unsigned char bytes[8]) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return static_cast<long long>(value);
}
}  // namespace

long long WholeValue(Parameter& parameter) {
  const KorParamTypeInfo* row = KorParamType(parameter.GetType());
  if (!row || row->lower == row->upper) return 0;
  unsigned char bytes[8];
  ReadValueBytes(parameter, bytes);
  const bool sign = row->lower < 0;  // SINT, INT, DINT, SUBRANGE and ENUM
  switch (row->width) {
    case 1:
      return sign ? StoredAs<int8_t>(bytes) : StoredAs<uint8_t>(bytes);
    case 2:
      return sign ? StoredAs<int16_t>(bytes) : StoredAs<uint16_t>(bytes);
    case 4:
      return sign ? StoredAs<int32_t>(bytes) : StoredAs<uint32_t>(bytes);
    default:
      return 0;
  }
}

const char* TypeName(int type) {
  const KorParamTypeInfo* row = KorParamType(type);
  return row ? row->name : "";
}

namespace {
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A name's slot in a table of 64: from its length and three of its letters, which tell every
// type name from every other (a test checks each one is found).
unsigned Slot(const char* name, size_t length) {
  const unsigned char first = static_cast<unsigned char>(Upper(name[0]));
  const unsigned char second = static_cast<unsigned char>(Upper(name[length > 1 ? 1 : 0]));
  const unsigned char last = static_cast<unsigned char>(Upper(name[length - 1]));
  return static_cast<unsigned>(length + first + 3u * second + last) & 63u;
}
}  // namespace

int TypeFromName(const char* name, size_t length) {
  // The row in each name's slot, or -1.
  static const auto slots = [] {
    std::array<int, 64> result;
    result.fill(-1);
    for (size_t i = 0; i < sizeof kKorParamTypes / sizeof kKorParamTypes[0]; ++i) {
      const char* known = kKorParamTypes[i].name;
      result[Slot(known, std::strlen(known))] = static_cast<int>(i);
    }
    return result;
  }();
  if (length == 0) return -1;
  const int row = slots[Slot(name, length)];
  if (row < 0) return -1;
  const char* known = kKorParamTypes[row].name;
  // ASCII case is ignored (names are ASCII; other bytes never match).
  for (size_t k = 0; k < length; ++k)
    if (known[k] == 0 || Upper(name[k]) != known[k]) return -1;
  return known[length] == 0 ? kKorParamTypes[row].code : -1;
}

int TypeFromName(const std::string& name) { return TypeFromName(name.data(), name.size()); }

bool IntegerRange(int type, long long* lowest, long long* highest) {
  const KorParamTypeInfo* row = KorParamType(type);
  if (!row || row->lower == row->upper) return false;
  *lowest = row->lower;
  *highest = row->upper;
  return true;
}
