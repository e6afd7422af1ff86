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
// A name of at most 16 characters in capitals, padded with zeros, as two words: two
// comparisons match it against a row.
struct PackedName {
  size_t length;
  uint64_t low, high;
};

bool Pack(const char* name, size_t length, PackedName* packed) {
  if (length == 0 || length > 16) return false;
  char bytes[16] = {};
  // ASCII case is ignored (names are ASCII; other bytes never match).
  for (size_t k = 0; k < length; ++k)
    bytes[k] = name[k] >= 'a' && name[k] <= 'z' ? static_cast<char>(name[k] - 'a' + 'A') : name[k];
  packed->length = length;
  std::memcpy(&packed->low, bytes, 8);
  std::memcpy(&packed->high, bytes + 8, 8);
  return true;
}
}  // namespace

int TypeFromName(const char* name, size_t length) {
  static const auto rows = [] {
    std::array<PackedName, sizeof kKorParamTypes / sizeof kKorParamTypes[0]> result{};
    for (size_t i = 0; i < result.size(); ++i)
      Pack(kKorParamTypes[i].name, std::strlen(kKorParamTypes[i].name), &result[i]);
    return result;
  }();
  PackedName packed;
  if (!Pack(name, length, &packed)) return -1;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].length == length && rows[i].low == packed.low && rows[i].high == packed.high)
      return kKorParamTypes[i].code;
  return -1;
}

int TypeFromName(const std::string& name) { return TypeFromName(name.data(), name.size()); }

bool IntegerRange(int type, long long* lowest, long long* highest) {
  const KorParamTypeInfo* row = KorParamType(type);
  if (!row || row->lower == row->upper) return false;
  *lowest = row->lower;
  *highest = row->upper;
  return true;
}
