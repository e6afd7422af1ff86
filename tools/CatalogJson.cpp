// CatalogJson.cpp - a device catalogue as JSON and back, byte for byte.
#include "tools/CatalogJson.h"

#include "tools/GuidText.h"
#include "tools/CodePage.h"
#include "tools/ParameterValue.h"

#include <korutil/KorFrame.h>

#include "device/DeviceAccess.h"
#include "param/ParamTypes.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Reserved words: carried by images only, so they are read from and written into images.

uint32_t TableReserved(const DeviceTable& table) {
  return static_cast<uint32_t>(KorDeviceAccess::Reserved(table));
}

uint32_t DeviceReserved(const DeviceDescription& device) {
  return static_cast<uint32_t>(KorDeviceAccess::Reserved(device));
}

template <typename Object>
void SetReserved(Object& object, size_t offset, uint32_t reserved) {
  if (reserved == 0) return;  // what the constructors give
  std::vector<unsigned char> image(object.GetSize());
  object.Save(image.data(), 0);
  std::memcpy(image.data() + offset, &reserved, 4);
  object.Load(image.data(), 0);
}

// ---------------------------------------------------------------------------------------
// Object to JSON.

template <typename T>
T ValueAs(Parameter& parameter) {
  unsigned char bytes[8];
  ReadValueBytes(parameter, bytes);
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// A whole-number value of the row's width, signed or not as its kind says.
int64_t WholeValue(Parameter& parameter, const KorParamTypeInfo& row) {
  const bool sign = row.kind == KPK_SIGNED;
  switch (row.width) {
    case 1:
      return sign ? int64_t{ValueAs<int8_t>(parameter)} : int64_t{ValueAs<uint8_t>(parameter)};
    case 2:
      return sign ? int64_t{ValueAs<int16_t>(parameter)} : int64_t{ValueAs<uint16_t>(parameter)};
    default:
      return sign ? int64_t{ValueAs<int32_t>(parameter)} : int64_t{ValueAs<uint32_t>(parameter)};
  }
}

std::string FloatToJson(float value);
std::string DoubleToJson(double value);

// A floating-point value of the row's width as JSON text.
std::string RealValue(Parameter& parameter, const KorParamTypeInfo& row) {
  return row.width == 4 ? FloatToJson(ValueAs<float>(parameter))
                        : DoubleToJson(ValueAs<double>(parameter));
}

// The shortest decimal of `text` (from std::to_chars) as a JSON number: ".0" added to a
// whole number so that it reads as a real.
std::string RealLexeme(const char* begin, const char* end) {
  std::string text(begin, end);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// A REAL value as JSON text: the shortest decimal that reads back as this float, kept only
// when it also converts back through double precision (as JSON readers read numbers) to the
// same float; else the exact widened value; a non-finite value as "16#" and its bits.
std::string FloatToJson(float value) {
  char text[48];
  if (!std::isfinite(value)) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    std::snprintf(text, sizeof text, "\"16#%08X\"", static_cast<unsigned int>(bits));
    return text;
  }
  std::to_chars_result shortest = std::to_chars(text, text + sizeof text, value);
  *shortest.ptr = '\0';
  const double back = std::strtod(text, nullptr);
  if (std::fabs(back) <= FLT_MAX && static_cast<float>(back) == value &&
      std::signbit(back) == std::signbit(value))
    return RealLexeme(text, shortest.ptr);
  shortest = std::to_chars(text, text + sizeof text, static_cast<double>(value));
  return RealLexeme(text, shortest.ptr);
}

// An LREAL value as JSON text: the shortest decimal that reads back as the same double; a
// non-finite value as "16#" and its bits.
std::string DoubleToJson(double value) {
  char text[48];
  if (!std::isfinite(value)) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    std::snprintf(text, sizeof text, "\"16#%08X%08X\"", static_cast<unsigned int>(bits >> 32),
                  static_cast<unsigned int>(bits & 0xFFFFFFFFu));
    return text;
  }
  const std::to_chars_result shortest = std::to_chars(text, text + sizeof text, value);
  return RealLexeme(text, shortest.ptr);
}

// JSON text written straight from the objects, laid out as nlohmann's dump(2) lays it out
// (two spaces a level, "key": value), without building a document first. The text goes
// into `out` through a cursor: `out` is kept larger than the text and cut to it by Flush.
class JsonText {
public:
  // With a `sink`, the text goes to it in pieces of about kPiece bytes, `out` holding the
  // piece in making; without one, `out` receives the whole text.
  JsonText(std::string& out, const JsonSink* sink) : m_out(out), m_sink(sink) {
    m_used = m_out.size();
    m_out.resize(m_used + kPiece + kRoom);
  }

  static const size_t kPiece = size_t(1) << 16;

  // Cuts `out` to the text written; with a sink, hands the piece to it and starts the next.
  // False once the sink has refused a piece.
  bool Flush() {
    m_out.resize(m_used);
    if (m_sink) {
      if (!m_refused && m_used > 0) m_refused = !(*m_sink)(m_out.data(), m_used);
      m_used = 0;
      m_out.resize(kPiece + kRoom);
    }
    return !m_refused;
  }

  void Open(char bracket) {
    Put(bracket);
    m_first.push_back(1);
  }
  void Close(char bracket) {
    const bool empty = m_first.back() != 0;
    m_first.pop_back();
    if (!empty) NewLine();
    Put(bracket);
  }
  // Starts the next member of an object: "key": (the value follows). Keys need no escapes.
  void Key(const char* key) {
    Next();
    const size_t length = std::strlen(key);
    char* at = Room(length + 4);
    at[0] = '"';
    std::memcpy(at + 1, key, length);
    std::memcpy(at + 1 + length, "\": ", 3);
    m_used += length + 4;
  }
  // Starts the next element of an array.
  void Item() { Next(); }

  void String(const char* utf8, size_t length) {
    // At most six bytes for each byte (\u00XX), and the quotes.
    char* const start = Room(6 * length + 2);
    char* at = start;
    *at++ = '"';
    for (size_t i = 0; i < length; ++i) {
      const unsigned char byte = static_cast<unsigned char>(utf8[i]);
      if (byte >= 0x20 && byte != '"' && byte != '\\') {
        *at++ = static_cast<char>(byte);
        continue;
      }
      *at++ = '\\';
      switch (byte) {
        case '"':
        case '\\':
          *at++ = static_cast<char>(byte);
          break;
        case '\b':
          *at++ = 'b';
          break;
        case '\f':
          *at++ = 'f';
          break;
        case '\n':
          *at++ = 'n';
          break;
        case '\r':
          *at++ = 'r';
          break;
        case '\t':
          *at++ = 't';
          break;
        default: {
          static const char kHex[] = "0123456789abcdef";
          const char escape[5] = {'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
          std::memcpy(at, escape, 5);
          at += 5;
        }
      }
    }
    *at++ = '"';
    m_used += static_cast<size_t>(at - start);
  }
  void String(const std::string& utf8) { String(utf8.data(), utf8.size()); }
  void Number(int64_t value) {
    char* at = Room(24);
    m_used += static_cast<size_t>(std::to_chars(at, at + 24, value).ptr - at);
  }
  void Raw(const char* text, size_t length) {
    std::memcpy(Room(length), text, length);
    m_used += length;
  }
  void Raw(const char* text) { Raw(text, std::strlen(text)); }
  // A value's JSON text as it stands (made by FloatToJson/DoubleToJson).
  void Raw(const std::string& text) { Raw(text.data(), text.size()); }

private:
  static const size_t kRoom = 4096;  // kept free past a piece, so most writes need no check

  // Room for `length` more bytes at the cursor.
  char* Room(size_t length) {
    if (m_used + length > m_out.size()) m_out.resize(std::max(2 * m_out.size(), m_used + length));
    return &m_out[m_used];
  }
  void Put(char c) { *Room(1) = c, ++m_used; }
  void NewLine() {
    const size_t length = 1 + 2 * m_first.size();
    char* at = Room(length);
    at[0] = '\n';
    std::memset(at + 1, ' ', length - 1);
    m_used += length;
  }
  void Next() {
    if (m_sink && m_used >= kPiece) Flush();
    if (!m_first.back()) Put(',');
    m_first.back() = 0;
    NewLine();
  }

  std::string& m_out;
  size_t m_used = 0;  // bytes of `out` written
  const JsonSink* m_sink;
  bool m_refused = false;
  std::vector<char> m_first;  // per open level: nothing written into it yet
};

// One step of the place being written, for messages: "devices[3]." or "table.".
struct Step {
  const char* key;
  long index;  // -1: a member, not a list element
};

// Writes texts in UTF-8 from the code page; remembers the first text that does not convert,
// with its place.
class Writer {
public:
  Writer(CodePage page, std::string* out, const JsonSink* sink, std::string* error)
      : m_page(page), m_text(*out, sink), m_error(error) {}

  bool ok() const { return m_ok; }
  JsonText& text() { return m_text; }

  void Table(DeviceTable& table);

private:
  void Text(const char* key, const char* bytes) {
    m_text.Key(key);
    if (!bytes) bytes = "";
    // Bytes below 0x80 are the same in every code page and in UTF-8: written as they are.
    const char* end = bytes;
    while (*end && static_cast<unsigned char>(*end) < 0x80) ++end;
    if (!*end) {
      m_text.String(bytes, static_cast<size_t>(end - bytes));
      return;
    }
    std::string why;
    m_utf8.clear();
    if (!BytesToUtf8(bytes, m_page, &m_utf8, &why) && m_ok) {
      *m_error = Place() + key + ": " + why;
      m_ok = false;
    }
    m_text.String(m_utf8);
  }
  std::string Place() const {
    std::string place;
    for (const Step& step : m_where)
      place += step.index < 0 ? std::string(step.key) + "."
                              : std::string(step.key) + "[" + std::to_string(step.index) + "].";
    return place;
  }
  void Whole(const char* key, int64_t value) {
    m_text.Key(key);
    m_text.Number(value);
  }
  void Real(const char* key, const std::string& value) {
    m_text.Key(key);
    m_text.Raw(value);
  }
  void Parameter(ParameterDesc& desc);
  void Device(DeviceDescription& device);

  CodePage m_page;
  JsonText m_text;
  std::string* m_error;
  bool m_ok = true;
  std::string m_utf8;         // reused for every text that needs converting
  std::vector<Step> m_where;  // the place being written, for messages
};

void Writer::Parameter(ParameterDesc& desc) {
  m_text.Open('{');
  Whole("id", static_cast<int32_t>(desc.GetId()));
  Text("name", desc.GetName());
  Text("comment", desc.GetComment());
  ::Parameter* parameter = desc.GetParameter();
  const int type = desc.GetType();
  m_text.Key("type");
  if (type >= PT_NONE && type <= PT_DEVICETABLE)
    m_text.String(TypeName(type));
  else
    m_text.Number(type);
  const KorParamTypeInfo* row = parameter ? KorParamType(type) : nullptr;
  switch (row ? row->kind : KPK_NONE) {
    case KPK_BOOL: {
      const uint8_t byte = ValueAs<uint8_t>(*parameter);
      m_text.Key("value");
      if (byte <= 1)
        m_text.Raw(byte ? "true" : "false");
      else
        m_text.Number(byte);
      break;
    }
    case KPK_SIGNED:
    case KPK_UNSIGNED:
    case KPK_BITS:
    case KPK_TIME:
      Whole("value", WholeValue(*parameter, *row));
      break;
    case KPK_REAL:
      Real("value", RealValue(*parameter, *row));
      break;
    case KPK_STRING:
      Text("value", parameter->GetStringValue());
      break;
    case KPK_SUBRANGE:
      if (ParameterSubRange* range = dynamic_cast<ParameterSubRange*>(parameter)) {
        Whole("lower", static_cast<int32_t>(range->GetLower()));
        Whole("upper", static_cast<int32_t>(range->GetUpper()));
      }
      Whole("value", ValueAs<int32_t>(*parameter));
      break;
    case KPK_SUBRANGE_REAL:
      if (ParameterSubRangeReal* range =
              row->width == 4 ? dynamic_cast<ParameterSubRangeReal*>(parameter) : nullptr) {
        Real("lower", FloatToJson(range->GetLower()));
        Real("upper", FloatToJson(range->GetUpper()));
      } else if (ParameterSubRangeLReal* wide =
                     row->width == 8 ? dynamic_cast<ParameterSubRangeLReal*>(parameter) : nullptr) {
        Real("lower", DoubleToJson(wide->GetLower()));
        Real("upper", DoubleToJson(wide->GetUpper()));
      }
      Real("value", RealValue(*parameter, *row));
      break;
    case KPK_ENUM:
      if (ParameterEnum* list = dynamic_cast<ParameterEnum*>(parameter)) {
        m_text.Key("entries");
        m_text.Open('[');
        for (unsigned long i = 0; i < list->GetCount(); ++i) {
          EnumVal* entry = list->GetValue(i);
          m_where.push_back({"entries", static_cast<long>(i)});
          m_text.Item();
          m_text.Open('{');
          Whole("value", static_cast<int32_t>(entry->GetValue()));
          Text("text", entry->GetString());
          m_text.Close('}');
          m_where.pop_back();
        }
        m_text.Close(']');
      }
      Whole("value", ValueAs<int32_t>(*parameter));
      break;
    case KPK_DEVICETABLE:
      if (ParameterDeviceTable* table = dynamic_cast<ParameterDeviceTable*>(parameter)) {
        m_text.Key("table");
        m_where.push_back({"table", -1});
        Table(*table->GetDeviceTable());
        m_where.pop_back();
      }
      break;
    case KPK_NONE:
      break;  // PT_NONE and codes outside 0 to 19 hold no value
  }
  m_text.Close('}');
}

void Writer::Device(DeviceDescription& device) {
  m_text.Open('{');
  Text("name", device.GetName());
  Text("project", device.GetProjectName());
  Text("instance", device.GetInstanceName());
  Text("info", device.GetInfoText());
  m_text.Key("guid");
  m_text.String(GuidToText(device.GetGUID()));
  Whole("flags", static_cast<uint32_t>(device.GetFlags()));
  Whole("address", static_cast<uint32_t>(device.GetAddress()));
  Whole("dwords", static_cast<uint32_t>(device.GetNumOfDWords()));
  if (const uint32_t reserved = DeviceReserved(device)) Whole("reserved", reserved);
  m_text.Key("parameters");
  m_text.Open('[');
  for (unsigned long i = 0; i < device.GetCount(); ++i) {
    m_where.push_back({"parameters", static_cast<long>(i)});
    m_text.Item();
    Parameter(*device.GetParameter(i));
    m_where.pop_back();
  }
  m_text.Close(']');
  m_text.Close('}');
}

void Writer::Table(DeviceTable& table) {
  m_text.Open('{');
  if (const uint32_t reserved = TableReserved(table)) Whole("reserved", reserved);
  m_text.Key("devices");
  m_text.Open('[');
  for (unsigned long i = 0; i < table.GetCount(); ++i) {
    m_where.push_back({"devices", static_cast<long>(i)});
    m_text.Item();
    Device(*table.GetDevice(i));
    m_where.pop_back();
  }
  m_text.Close(']');
  m_text.Close('}');
}

// ---------------------------------------------------------------------------------------
// JSON to object. Every reader names the place of a fault in *error and returns false.

class Builder {
public:
  Builder(CodePage page, std::string* error) : m_page(page), m_error(error) {}

  bool ReadTable(const Json& json, const std::string& path, DeviceTable& table, int depth);
  bool ReadDevice(const Json& json, const std::string& path, DeviceTable& table, int depth);

private:
  bool Fail(const std::string& path, const std::string& what) {
    *m_error = (path.empty() ? std::string("top level") : path) + ": " + what;
    return false;
  }

  static std::string Member(const std::string& path, const char* key) {
    return path.empty() ? key : path + "." + key;
  }

  // Refuses keys other than `keys`: a misspelt key would otherwise be ignored silently.
  bool OnlyKeys(const Json& json, const std::string& path, const std::string& what,
                std::initializer_list<const char*> keys) {
    for (auto item = json.begin(); item != json.end(); ++item) {
      bool known = false;
      for (const char* key : keys) known = known || item.key() == key;
      if (!known) {
        std::string list;
        for (const char* key : keys) list += (list.empty() ? "" : ", ") + std::string(key);
        return Fail(Member(path, item.key().c_str()),
                    "is not a key of " + what + " (" + list + ")");
      }
    }
    return true;
  }

  bool Object(const Json& json, const std::string& path) {
    return json.is_object() || Fail(path, "should be an object { ... }");
  }

  // An integer within [low, high].
  bool Integer(const Json& json, const std::string& path, int64_t low, int64_t high,
               const char* range, int64_t* value) {
    if (!json.is_number_integer())
      return Fail(path, "should be a whole number (" + std::string(range) + ")");
    if (json.is_number_unsigned()) {
      const uint64_t u = json.get<uint64_t>();
      if (u > static_cast<uint64_t>(high))
        return Fail(path, json.dump() + " is out of range (" + range + ")");
      *value = static_cast<int64_t>(u);
    } else {
      *value = json.get<int64_t>();
    }
    if (*value < low || *value > high)
      return Fail(path, json.dump() + " is out of range (" + range + ")");
    return true;
  }

  bool Word(const Json& parent, const char* key, const std::string& path, uint32_t* value) {
    *value = 0;
    if (!parent.contains(key)) return true;
    int64_t v;
    if (!Integer(parent[key], Member(path, key), 0, 0xFFFFFFFFll, "0..4294967295", &v))
      return false;
    *value = static_cast<uint32_t>(v);
    return true;
  }

  // A text member; absent gives `present` false.
  bool TextMember(const Json& parent, const char* key, const std::string& path, std::string* bytes,
                  bool* present) {
    *present = parent.contains(key);
    bytes->clear();
    if (!*present) return true;
    const Json& json = parent[key];
    if (!json.is_string()) return Fail(Member(path, key), "should be a text \"...\"");
    std::string why;
    if (!Utf8ToBytes(json.get_ref<const std::string&>(), m_page, bytes, &why))
      return Fail(Member(path, key), why);
    return true;
  }

  // "16#" followed by exactly `digits` hexadecimal digits.
  static bool Bits(const std::string& text, int digits, uint64_t* bits) {
    if (text.size() != static_cast<size_t>(3 + digits) || text.compare(0, 3, "16#") != 0)
      return false;
    uint64_t value = 0;
    for (size_t i = 3; i < text.size(); ++i) {
      const char c = text[i];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else
        return false;
      value = value * 16 + static_cast<uint64_t>(digit);
    }
    *bits = value;
    return true;
  }

  bool Real(const Json& json, const std::string& path, float* value) {
    if (json.is_string()) {
      uint64_t bits;
      if (!Bits(json.get_ref<const std::string&>(), 8, &bits))
        return Fail(path, "should be a number, or \"16#\" and 8 hexadecimal digits of its bits");
      const uint32_t word = static_cast<uint32_t>(bits);
      std::memcpy(value, &word, 4);
      return true;
    }
    if (!json.is_number()) return Fail(path, "should be a number");
    const double number = json.get<double>();
    if (std::fabs(number) > FLT_MAX)
      return Fail(path, json.dump() + " is beyond the range of REAL");
    *value = static_cast<float>(number);
    return true;
  }

  bool LReal(const Json& json, const std::string& path, double* value) {
    if (json.is_string()) {
      uint64_t bits;
      if (!Bits(json.get_ref<const std::string&>(), 16, &bits))
        return Fail(path, "should be a number, or \"16#\" and 16 hexadecimal digits of its bits");
      std::memcpy(value, &bits, 8);
      return true;
    }
    if (!json.is_number()) return Fail(path, "should be a number");
    *value = json.get<double>();
    return true;
  }

  bool ReadParameter(const Json& json, const std::string& path, DeviceDescription& device,
                     int depth);
  bool ReadValue(const Json& json, const std::string& path, Parameter& parameter);

  CodePage m_page;
  std::string* m_error;
};

// Deeper nesting than the library's checked load accepts would give a file that cannot be
// read back.
const int kMaxDepth = 32;

bool Builder::ReadTable(const Json& json, const std::string& path, DeviceTable& table, int depth) {
  if (!Object(json, path) || !OnlyKeys(json, path, "a device table", {"reserved", "devices"}))
    return false;
  if (depth > kMaxDepth)
    return Fail(path, "device tables nest deeper than " + std::to_string(kMaxDepth) + " levels");
  uint32_t reserved;
  if (!Word(json, "reserved", path, &reserved)) return false;
  if (json.contains("devices")) {
    const Json& devices = json["devices"];
    const std::string where = Member(path, "devices");
    if (!devices.is_array()) return Fail(where, "should be a list [ ... ]");
    for (size_t i = 0; i < devices.size(); ++i)
      if (!ReadDevice(devices[i], where + "[" + std::to_string(i) + "]", table, depth))
        return false;
  }
  SetReserved(table, 0, reserved);
  return true;
}

bool Builder::ReadDevice(const Json& json, const std::string& path, DeviceTable& table, int depth) {
  if (!Object(json, path) || !OnlyKeys(json, path, "a device",
                                       {"name", "project", "instance", "info", "guid", "flags",
                                        "address", "dwords", "reserved", "parameters"}))
    return false;
  std::string name, project, instance, info;
  bool hasName, hasProject, hasInstance, hasInfo;
  if (!TextMember(json, "name", path, &name, &hasName) ||
      !TextMember(json, "project", path, &project, &hasProject) ||
      !TextMember(json, "instance", path, &instance, &hasInstance) ||
      !TextMember(json, "info", path, &info, &hasInfo))
    return false;
  DeviceDescription device(hasName ? &name[0] : nullptr, hasProject ? &project[0] : nullptr,
                           hasInstance ? &instance[0] : nullptr);
  if (hasInfo) device.SetInfoText(&info[0]);

  if (json.contains("guid")) {
    const Json& text = json["guid"];
    if (!text.is_string()) return Fail(Member(path, "guid"), "should be a GUID text \"{...}\"");
    std::string copy = text.get<std::string>();
    GUID guid = {};
    if (!KorUtilStringToGUID(&copy[0], &guid))
      return Fail(Member(path, "guid"),
                  "\"" + copy + "\" is not a GUID: " + GuidRefusalReason(copy));
    device.SetGUID(guid);
  }
  uint32_t flags, address, dwords, reserved;
  if (!Word(json, "flags", path, &flags) || !Word(json, "address", path, &address) ||
      !Word(json, "dwords", path, &dwords) || !Word(json, "reserved", path, &reserved))
    return false;
  device.SetFlags(flags, 1);
  device.SetAddress(address);
  device.SetNumOfDWords(dwords);

  if (json.contains("parameters")) {
    const Json& parameters = json["parameters"];
    const std::string where = Member(path, "parameters");
    if (!parameters.is_array()) return Fail(where, "should be a list [ ... ]");
    for (size_t i = 0; i < parameters.size(); ++i)
      if (!ReadParameter(parameters[i], where + "[" + std::to_string(i) + "]", device, depth))
        return false;
  }
  SetReserved(device, 4, reserved);  // after the 4-byte size field
  table.AddDevice(&device);
  return true;
}

bool Builder::ReadParameter(const Json& json, const std::string& path, DeviceDescription& device,
                            int depth) {
  if (!Object(json, path)) return false;
  if (!json.contains("type"))
    return Fail(path, "has no \"type\" (BOOL, SINT, INT, DINT, ..., ENUM, DEVICETABLE)");
  const Json& typeJson = json["type"];
  int64_t type = -1;
  if (typeJson.is_string()) {
    type = TypeFromName(typeJson.get<std::string>());
    if (type < 0)
      return Fail(Member(path, "type"),
                  "unknown type \"" + typeJson.get<std::string>() +
                      "\" (NONE, BOOL, SINT, INT, DINT, BYTE, WORD, DWORD, REAL, LREAL, STRING, "
                      "TIME, SUBRANGE, SUBRANGE_REAL, SUBRANGE_LREAL, ENUM, USINT, UINT, UDINT, "
                      "DEVICETABLE)");
  } else if (!Integer(typeJson, Member(path, "type"), INT32_MIN, INT32_MAX,
                      "a type name, or a code that fits 32 bits", &type)) {
    return false;
  }

  // The keys each kind of parameter carries besides id, name, comment and type.
  const std::string kind =
      "a parameter of type " + (type >= PT_NONE && type <= PT_DEVICETABLE
                                    ? std::string(TypeName(static_cast<int>(type)))
                                    : std::to_string(type));
  bool keysOk;
  switch (type) {
    case PT_SUBRANGE:
    case PT_SUBRANGE_REAL:
    case PT_SUBRANGE_LREAL:
      keysOk =
          OnlyKeys(json, path, kind, {"id", "name", "comment", "type", "lower", "upper", "value"});
      break;
    case PT_ENUM:
      keysOk = OnlyKeys(json, path, kind, {"id", "name", "comment", "type", "entries", "value"});
      break;
    case PT_DEVICETABLE:
      keysOk = OnlyKeys(json, path, kind, {"id", "name", "comment", "type", "table"});
      break;
    default:
      if (ValueWidth(static_cast<ParameterType>(type)) > 0 || type == PT_STRING)
        keysOk = OnlyKeys(json, path, kind, {"id", "name", "comment", "type", "value"});
      else
        keysOk = OnlyKeys(json, path, kind, {"id", "name", "comment", "type"});
  }
  if (!keysOk) return false;

  int64_t id = -1;
  if (json.contains("id") &&
      !Integer(json["id"], Member(path, "id"), INT32_MIN, INT32_MAX, "a signed 32-bit number", &id))
    return false;
  std::string name, comment;
  bool hasName, hasComment;
  if (!TextMember(json, "name", path, &name, &hasName) ||
      !TextMember(json, "comment", path, &comment, &hasComment))
    return false;
  char* namePtr = hasName ? &name[0] : nullptr;
  char* commentPtr = hasComment ? &comment[0] : nullptr;
  const long idValue = static_cast<long>(id);
  // Sets the stored value, when the JSON gives one, and adds a copy of the descriptor.
  auto addWithValue = [&](ParameterDesc& desc) {
    if (json.contains("value") &&
        !ReadValue(json["value"], Member(path, "value"), *desc.GetParameter()))
      return false;
    device.AddParameter(&desc);
    return true;
  };

  if (type == PT_SUBRANGE) {
    int64_t lower = 0, upper = 0;
    if ((json.contains("lower") && !Integer(json["lower"], Member(path, "lower"), INT32_MIN,
                                            INT32_MAX, "a signed 32-bit number", &lower)) ||
        (json.contains("upper") && !Integer(json["upper"], Member(path, "upper"), INT32_MIN,
                                            INT32_MAX, "a signed 32-bit number", &upper)))
      return false;
    ParameterDesc desc(idValue, namePtr, static_cast<long>(lower), static_cast<long>(upper),
                       commentPtr);
    return addWithValue(desc);
  }
  if (type == PT_SUBRANGE_REAL) {
    float lower = 0, upper = 0;
    if ((json.contains("lower") && !Real(json["lower"], Member(path, "lower"), &lower)) ||
        (json.contains("upper") && !Real(json["upper"], Member(path, "upper"), &upper)))
      return false;
    ParameterDesc desc(idValue, namePtr, lower, upper, commentPtr);
    return addWithValue(desc);
  }
  if (type == PT_SUBRANGE_LREAL) {
    double lower = 0, upper = 0;
    if ((json.contains("lower") && !LReal(json["lower"], Member(path, "lower"), &lower)) ||
        (json.contains("upper") && !LReal(json["upper"], Member(path, "upper"), &upper)))
      return false;
    ParameterDesc desc(idValue, namePtr, lower, upper, commentPtr);
    return addWithValue(desc);
  }
  if (type == PT_ENUM) {
    ParameterEnum list;
    if (json.contains("entries")) {
      const Json& entries = json["entries"];
      const std::string where = Member(path, "entries");
      if (!entries.is_array()) return Fail(where, "should be a list [ ... ]");
      for (size_t i = 0; i < entries.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!Object(entries[i], at) ||
            !OnlyKeys(entries[i], at, "an enumeration entry", {"value", "text"}))
          return false;
        int64_t value = 0;
        if (entries[i].contains("value") &&
            !Integer(entries[i]["value"], Member(at, "value"), INT32_MIN, INT32_MAX,
                     "a signed 32-bit number", &value))
          return false;
        std::string text;
        bool hasText;
        if (!TextMember(entries[i], "text", at, &text, &hasText)) return false;
        list.AddValue(static_cast<long>(value), hasText ? &text[0] : nullptr);
      }
    }
    ParameterDesc desc(idValue, namePtr, &list, commentPtr);
    return addWithValue(desc);
  }
  if (type == PT_DEVICETABLE) {
    // The descriptor makes the parameter of the class its code calls for; the nested table
    // is built in place.
    ParameterDesc desc(idValue, namePtr, PT_DEVICETABLE, commentPtr);
    ParameterDeviceTable* table = dynamic_cast<ParameterDeviceTable*>(desc.GetParameter());
    if (!table) return Fail(path, "the library made no device-table parameter");
    if (json.contains("table") &&
        !ReadTable(json["table"], Member(path, "table"), *table->GetDeviceTable(), depth + 1))
      return false;
    device.AddParameter(&desc);
    return true;
  }

  ParameterDesc desc(idValue, namePtr, static_cast<ParameterType>(type), commentPtr);
  return addWithValue(desc);
}

// Sets the stored value exactly; integers must lie in the type's range.
bool Builder::ReadValue(const Json& json, const std::string& path, Parameter& parameter) {
  const ParameterType type = parameter.GetType();
  const KorParamTypeInfo* row = KorParamType(type);
  const KorParamKind kind = row ? row->kind : KPK_NONE;
  unsigned char bytes[8] = {};
  int64_t number = 0;
  switch (kind == KPK_SUBRANGE_REAL ? KPK_REAL : kind) {
    case KPK_BOOL:
      if (json.is_boolean()) {
        bytes[0] = json.get<bool>() ? 1 : 0;
      } else {
        if (!Integer(json, path, 0, 255, "true, false or a byte 0..255", &number)) return false;
        bytes[0] = static_cast<unsigned char>(number);
      }
      break;
    case KPK_REAL:
      if (row->width == 4) {
        float v;
        if (!Real(json, path, &v)) return false;
        std::memcpy(bytes, &v, 4);
      } else {
        double v;
        if (!LReal(json, path, &v)) return false;
        std::memcpy(bytes, &v, 8);
      }
      break;
    case KPK_STRING: {
      if (!json.is_string()) return Fail(path, "should be a text \"...\"");
      std::string text, why;
      if (!Utf8ToBytes(json.get_ref<const std::string&>(), m_page, &text, &why))
        return Fail(path, why);
      parameter.SetStringValue(&text[0]);
      return true;
    }
    default: {
      // A whole number within the range of its type, stored in the type's width.
      long long lowest, highest;
      const unsigned width = ValueWidth(type);
      if (width == 0 || !IntegerRange(type, &lowest, &highest))
        return Fail(path, "a parameter of this type holds no value");
      const std::string range = std::string(TypeName(type)) + ": " + std::to_string(lowest) + ".." +
                                std::to_string(highest);
      if (!Integer(json, path, lowest, highest, range.c_str(), &number)) return false;
      const uint64_t bits = static_cast<uint64_t>(number);
      const uint8_t v8 = static_cast<uint8_t>(bits);
      const uint16_t v16 = static_cast<uint16_t>(bits);
      const uint32_t v32 = static_cast<uint32_t>(bits);
      std::memcpy(bytes,
                  width == 1   ? static_cast<const void*>(&v8)
                  : width == 2 ? static_cast<const void*>(&v16)
                               : static_cast<const void*>(&v32),
                  width);
    }
  }
  WriteValueBytes(parameter, bytes);
  return true;
}

}  // namespace

bool TableToJsonText(DeviceTable& table, CodePage page, std::string* text, std::string* error) {
  text->clear();
  // The text runs to about six times the image; room reserved and not written takes no
  // memory, and growing a text of tens of megabytes would copy it several times.
  text->reserve(static_cast<size_t>(table.GetSize()) * 8 + 4096);
  Writer writer(page, text, nullptr, error);
  writer.Table(table);
  writer.text().Raw("\n", 1);
  writer.text().Flush();
  return writer.ok();
}

bool TableToJson(DeviceTable& table, CodePage page, const JsonSink& sink, std::string* error) {
  std::string piece;
  if (page == CodePage::Utf8) {
    // Only UTF-8 texts can fail to convert: they are checked before anything is sent.
    const JsonSink discard = [](const char*, size_t) { return true; };
    Writer check(page, &piece, &discard, error);
    check.Table(table);
    if (!check.ok()) return false;
    piece.clear();
  }
  Writer writer(page, &piece, &sink, error);
  writer.Table(table);
  writer.text().Raw("\n", 1);
  if (!writer.ok()) return false;
  error->clear();
  return writer.text().Flush();
}

bool TableFromJson(const Json& json, CodePage page, DeviceTable& table, std::string* error) {
  Builder builder(page, error);
  return builder.ReadTable(json, "", table, 1);
}

namespace {

// Reads JSON text as events and builds a document of each device of the top table on its
// own, hands it to the builder as soon as it is complete and drops it; the rest (the top
// object with an emptied device list) is built as usual and read last. So the text is never
// held as one whole document.
class DeviceStream : public nlohmann::json_sax<Json> {
public:
  DeviceStream(const std::string& text, Builder& builder, DeviceTable& table, std::string* error)
      : m_text(text), m_builder(builder), m_table(table), m_error(error) {}

  const Json& Top() const { return m_top; }
  bool Failed() const { return m_failed; }

  bool null() override { return Put(Json(nullptr)); }
  bool boolean(bool value) override { return Put(Json(value)); }
  bool number_integer(number_integer_t value) override { return Put(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Put(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Put(Json(value)); }
  bool string(string_t& value) override { return Put(Json(std::move(value))); }
  bool binary(binary_t&) override { return Put(Json()); }
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool key(string_t& key) override {
    m_key = &(*m_stack.back())[key];
    m_devicesKey = m_stack.size() == 1 && key == "devices";
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& problem) override {
    std::string why = problem.what();
    if (problem.id == 406) {
      // A number beyond the range of a double, named with its place.
      const size_t open = why.find('\''), close = why.rfind('\'');
      const std::string number =
          open != std::string::npos && close > open ? why.substr(open + 1, close - open - 1) : "";
      const size_t at = position >= number.size() ? position - number.size() : 0;
      *m_error = "is not valid JSON: the number " + (number.empty() ? "" : number + " ") + "at " +
                 TextPlace(at) + " is beyond the range of a double";
    } else {
      const size_t tag = why.find("] ");
      if (why.compare(0, 1, "[") == 0 && tag != std::string::npos) why.erase(0, tag + 2);
      *m_error = "is not valid JSON: " + why;
    }
    m_failed = true;
    return false;
  }

private:
  // The line and column of byte `offset`, counted from 1.
  std::string TextPlace(size_t offset) const {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < m_text.size(); ++i) {
      if (m_text[i] == '\n')
        ++line, column = 1;
      else
        ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
  }

  // Whether the value now starting is an element of the top table's device list.
  bool InDeviceList() const {
    return m_devices && m_stack.size() == 2 && m_stack.back() == m_devices;
  }

  Json* Place(Json value) {
    if (m_stack.empty()) {
      m_top = std::move(value);
      return &m_top;
    }
    Json& parent = *m_stack.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *m_key = std::move(value);
    return m_key;
  }

  bool Put(Json value) {
    if (InDeviceList()) return Device(value);
    Place(std::move(value));
    return true;
  }
  bool Open(Json value) {
    if (InDeviceList()) {
      m_device = std::move(value);
      m_stack.push_back(&m_device);
      return true;
    }
    Json* opened = Place(std::move(value));
    if (m_stack.size() == 1 && m_devicesKey && opened->is_array()) m_devices = opened;
    m_devicesKey = false;
    m_stack.push_back(opened);
    return true;
  }
  bool Close() {
    const bool device = m_stack.back() == &m_device && m_stack.size() == 3;
    if (m_stack.back() == m_devices) m_devices = nullptr;  // later keys may move it
    m_stack.pop_back();
    if (!device) return true;
    const bool read = Device(m_device);
    m_device = Json();
    return read;
  }
  bool Device(const Json& json) {
    if (!m_builder.ReadDevice(json, "devices[" + std::to_string(m_index++) + "]", m_table, 1)) {
      m_failed = true;
      return false;
    }
    return true;
  }

  const std::string& m_text;
  Builder& m_builder;
  DeviceTable& m_table;
  std::string* m_error;
  Json m_top;                  // the document without the top table's devices
  Json m_device;               // the device being read
  std::vector<Json*> m_stack;  // the open objects and arrays, innermost last
  Json* m_key = nullptr;       // where the value after a key goes
  Json* m_devices = nullptr;   // the top table's device list, kept empty
  bool m_devicesKey = false;   // the value coming is the top object's "devices"
  unsigned long m_index = 0;   // the next device's position in the list
  bool m_failed = false;
};

}  // namespace

bool TableFromJsonText(const std::string& text, CodePage page, DeviceTable& table,
                       std::string* error) {
  Builder builder(page, error);
  DeviceStream stream(text, builder, table, error);
  const bool parsed = Json::sax_parse(text, &stream);
  if (!parsed || stream.Failed()) return false;
  return builder.ReadTable(stream.Top(), "", table, 1);
}
