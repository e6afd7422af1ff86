// CatalogJson.cpp - a device catalogue as JSON and back, byte for byte.
#include "tools/CatalogJson.h"

#include "tools/GuidText.h"
#include "tools/CodePage.h"
#include "tools/JsonReader.h"
#include "tools/JsonText.h"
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
#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Reserved words: carried by images only; the reader writes them into the images it makes.

uint32_t TableReserved(const DeviceTable& table) {
  return static_cast<uint32_t>(KorDeviceAccess::Reserved(table));
}

uint32_t DeviceReserved(const DeviceDescription& device) {
  return static_cast<uint32_t>(KorDeviceAccess::Reserved(device));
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

// One step of the place being written, for messages: "devices[3]." or "table.".
struct Step {
  const char* key;
  long index;  // -1: a member, not a list element
};

// Writes texts in UTF-8 from the code page; remembers the first text that does not convert,
// with its place.
class Writer {
public:
  Writer(CodePage page, std::string* out, const TextSink* sink, std::string* error)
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
      Whole("value", WholeValue(*parameter));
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
// JSON to object. The text is read in place as events (JsonReader: strings are unescaped
// where they stand, so no text is copied) into a compact tree of nodes; each device
// of the top table is turned into its image as soon as its text is complete and its nodes
// are dropped, so the whole document is never held as a tree. Numbers keep their text until
// read, so that they convert exactly as strtod would.

// Whether every byte of [at, at + length) lies in [Low, 0x7F], a word at a time. Nothing
// past the end is read: the reader has just written a string's NUL there, and a load across
// a store that recent waits for it. The last bytes of a text are read as a word made of its
// last four bytes and the four before them (overlapping when shorter).
template <unsigned char Low>
bool AllWithin(const unsigned char* at, size_t length) {
  const uint64_t low = 0x0101010101010101ull * Low;
  const auto fits = [](uint64_t word, uint64_t least) {
    return (((word - least) | word) & 0x8080808080808080ull) == 0;
  };
  for (; length >= 8; at += 8, length -= 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    if (!fits(word, low)) return false;
  }
  uint64_t word = low;
  if (length >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, at, 4);
    std::memcpy(&tail, at + length - 4, 4);
    word = uint64_t{head} << 32 | tail;
  } else if (length > 0) {
    word = (low & 0xFFFFFFFFFF000000ull) | uint64_t{at[0]} << 16 | uint64_t{at[length / 2]} << 8 |
           at[length - 1];
  }
  return fits(word, low);
}

// The keys of the catalogue's JSON form. Each key read is told by its code, given once as it
// is read.
enum JsonKey : unsigned char {
  kNoKey,  // any other
  kKeyDevices,
  kKeyReserved,
  kKeyName,
  kKeyProject,
  kKeyInstance,
  kKeyInfo,
  kKeyGuid,
  kKeyFlags,
  kKeyAddress,
  kKeyDwords,
  kKeyParameters,
  kKeyId,
  kKeyComment,
  kKeyType,
  kKeyLower,
  kKeyUpper,
  kKeyValue,
  kKeyEntries,
  kKeyTable,
  kKeyText,
  kKeyCount
};

const char* const kKeyNames[kKeyCount] = {
    "",     "devices", "reserved", "name",   "project",    "instance", "info",
    "guid", "flags",   "address",  "dwords", "parameters", "id",       "comment",
    "type", "lower",   "upper",    "value",  "entries",    "table",    "text"};

// The code of a key: its length and first letters choose the one name it can be.
JsonKey KeyOf(const char* text, size_t length) {
  if (length == 0) return kNoKey;
  JsonKey key = kNoKey;
  switch (length) {
    case 2:
      key = kKeyId;
      break;
    case 4:
      key = text[0] == 'n'   ? kKeyName
            : text[0] == 'i' ? kKeyInfo
            : text[0] == 'g' ? kKeyGuid
            : text[0] == 't' ? (text[1] == 'y' ? kKeyType : kKeyText)
                             : kNoKey;
      break;
    case 5:
      key = text[0] == 'v'   ? kKeyValue
            : text[0] == 'l' ? kKeyLower
            : text[0] == 'u' ? kKeyUpper
            : text[0] == 'f' ? kKeyFlags
            : text[0] == 't' ? kKeyTable
                             : kNoKey;
      break;
    case 6:
      key = kKeyDwords;
      break;
    case 7:
      key = text[0] == 'c'   ? kKeyComment
            : text[0] == 'd' ? kKeyDevices
            : text[0] == 'e' ? kKeyEntries
            : text[0] == 'p' ? kKeyProject
            : text[0] == 'a' ? kKeyAddress
                             : kNoKey;
      break;
    case 8:
      key = text[0] == 'r' ? kKeyReserved : text[0] == 'i' ? kKeyInstance : kNoKey;
      break;
    case 10:
      key = kKeyParameters;
      break;
    default:
      break;
  }
  if (key == kNoKey) return kNoKey;
  // The whole text against the name, in words of four bytes that overlap where needed: none
  // of the names is shorter than 2 or longer than 12 bytes.
  const char* name = kKeyNames[key];
  if (length < 4) return text[0] == name[0] && text[1] == name[1] ? key : kNoKey;
  const auto same = [text, name](size_t at) {
    uint32_t a, b;
    std::memcpy(&a, text + at, 4);
    std::memcpy(&b, name + at, 4);
    return a == b;
  };
  return same(0) && same(length - 4) && (length <= 8 || same(4)) ? key : kNoKey;
}

// One JSON value. Object members are a key node (a string) followed by the value node.
struct JsonNode {
  enum Kind : unsigned char { kNull, kBool, kSigned, kUnsigned, kReal, kString, kArray, kObject };
  Kind kind;
  JsonKey key;  // of a key: which known key it is, if any
  bool truth;   // of kBool
  union {
    int64_t whole;   // kSigned
    uint64_t count;  // kUnsigned
    double real;     // kReal
    struct {
      uint32_t at, length;  // kString: bytes in the text; kArray/kObject: child nodes
    } span;
  };
};

// Where a value lies in the document, as a chain of steps kept on the stack; written out
// only for a message.
struct Place {
  const Place* parent;  // null for the top level
  const char* key;      // a member's key; null for a list element
  size_t index;
};

Place Member(const Place& place, const char* key) { return {&place, key, 0}; }
Place Element(const Place& place, size_t index) { return {&place, nullptr, index}; }

void AppendPlace(const Place& place, std::string* out) {
  if (!place.parent) return;
  AppendPlace(*place.parent, out);
  if (place.key) {
    if (!out->empty()) *out += '.';
    *out += place.key;
  } else {
    *out += '[' + std::to_string(place.index) + ']';
  }
}

// The nodes of values read so far, over the text they were read from.
class JsonStore {
public:
  explicit JsonStore(const char* text) : m_text(text) {}

  const JsonNode& Child(const JsonNode& node, size_t i) const { return m_nodes[node.span.at + i]; }
  size_t Size(const JsonNode& node) const { return node.span.length; }  // of kArray
  size_t Members(const JsonNode& node) const { return node.span.length / 2; }
  const char* Chars(const JsonNode& node) const { return m_text + node.span.at; }
  std::string Text(const JsonNode& node) const {
    return std::string(Chars(node), node.span.length);
  }
  // The members of `object` by key in one pass: slots[i] is the value of keys[i] (the last
  // one when a key repeats), null when absent. False when a key is not among `keys`. Each
  // key is looked for from the one after the key before, so that members in the order of
  // `keys` (as korutil writes them) take one comparison each.
  template <size_t N>
  bool Collect(const JsonNode& object, const JsonKey (&keys)[N],
               const JsonNode* (&slots)[N]) const {
    std::fill(slots, slots + N, nullptr);
    bool known = true;
    size_t next = 0;
    for (size_t m = 0; m < Members(object); ++m) {
      const JsonKey key = Child(object, 2 * m).key;
      size_t i = next, tried = 0;
      while (tried < N && keys[i] != key) {
        i = i + 1 == N ? 0 : i + 1;
        ++tried;
      }
      if (tried == N) {
        known = false;
      } else {
        slots[i] = &Child(object, 2 * m + 1);
        next = i + 1 == N ? 0 : i + 1;
      }
    }
    return known;
  }

protected:
  const char* m_text;             // strings and keys unescaped in place, each ending in NUL
  std::vector<JsonNode> m_nodes;  // children of finished arrays and objects, side by side
};

class Builder {
public:
  Builder(CodePage page, const JsonStore& store, std::string* error)
      : m_page(page), m_store(store), m_error(error) {}

  // Tables, devices and parameters are read into their images, as the library saves them
  // (in the machine's byte order), appended to `image`. A table's image starts with its
  // reserved word and device count, written by ReadTable at `start` once the devices are
  // known: BeginTable leaves room for them.
  static size_t BeginTable(std::string* image) {
    const size_t start = image->size();
    image->append(8, '\0');
    return start;
  }
  // `streamed` devices were appended after `start` before the table's own text was read.
  bool ReadTable(const JsonNode& json, const Place& path, std::string* image, size_t start,
                 uint32_t streamed, int depth);
  bool ReadDevice(const JsonNode& json, const Place& path, std::string* image, int depth);

private:
  static void PutWord(std::string* image, size_t at, uint32_t word) {
    std::memcpy(&(*image)[at], &word, 4);
  }
  // Appends the image of a descriptor or a description, as its Save writes it.
  template <typename Object>
  bool Append(Object& object, const Place& path, std::string* image) {
    const size_t start = image->size();
    const unsigned long size = object.GetSize();
    image->resize(start + size);
    unsigned char* at = reinterpret_cast<unsigned char*>(&(*image)[start]);
    if (object.Save(at, 0) != at + size) return Fail(path, "the library saved another size");
    return true;
  }

  bool Fail(const Place& path, const std::string& what) {
    std::string place;
    AppendPlace(path, &place);
    *m_error = OneLine((place.empty() ? std::string("top level") : place) + ": " + what);
    return false;
  }

  // The message with control characters that texts and keys brought into it (a "\n" of the
  // JSON, say) written as \xNN, so that it stays one line.
  static std::string OneLine(std::string message) {
    for (size_t i = 0; i < message.size(); ++i) {
      const unsigned char byte = static_cast<unsigned char>(message[i]);
      if (byte >= 0x20 && byte != 0x7F) continue;
      static const char kHex[] = "0123456789ABCDEF";
      const char escape[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
      message.replace(i, 1, escape, 4);
      i += 3;
    }
    return message;
  }

  // Refuses keys other than `keys`: a misspelt key would otherwise be ignored silently.
  template <size_t N>
  bool OnlyKeys(const JsonNode& json, const Place& path, const char* what,
                const JsonKey (&keys)[N]) {
    for (size_t i = 0; i < m_store.Members(json); ++i) {
      const JsonNode& key = m_store.Child(json, 2 * i);
      if (std::find(keys, keys + N, key.key) == keys + N) {
        std::string list;
        for (JsonKey name : keys) list += (list.empty() ? "" : ", ") + std::string(kKeyNames[name]);
        // A NUL in the key is written as the other control characters are (see OneLine).
        std::string text;
        for (char c : m_store.Text(key)) text += c ? std::string(1, c) : std::string("\\x00");
        return Fail(Member(path, text.c_str()),
                    std::string("is not a key of ") + what + " (" + list + ")");
      }
    }
    return true;
  }

  bool Object(const JsonNode& json, const Place& path) {
    return json.kind == JsonNode::kObject || Fail(path, "should be an object { ... }");
  }

  // A number as JSON writes it, for messages.
  static std::string NumberText(const JsonNode& json) {
    if (json.kind == JsonNode::kSigned) return std::to_string(json.whole);
    if (json.kind == JsonNode::kUnsigned) return std::to_string(json.count);
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, json.real).ptr);
  }

  static bool IsNumber(const JsonNode& json) {
    return json.kind == JsonNode::kSigned || json.kind == JsonNode::kUnsigned ||
           json.kind == JsonNode::kReal;
  }
  static double RealOf(const JsonNode& json) {
    return json.kind == JsonNode::kSigned     ? static_cast<double>(json.whole)
           : json.kind == JsonNode::kUnsigned ? static_cast<double>(json.count)
                                              : json.real;
  }

  // An integer within [low, high].
  bool Integer(const JsonNode& json, const Place& path, int64_t low, int64_t high,
               const char* range, int64_t* value) {
    if (json.kind == JsonNode::kUnsigned) {
      if (json.count > static_cast<uint64_t>(high))
        return Fail(path, NumberText(json) + " is out of range (" + range + ")");
      *value = static_cast<int64_t>(json.count);
    } else if (json.kind == JsonNode::kSigned) {
      *value = json.whole;
    } else {
      return Fail(path, "should be a whole number (" + std::string(range) + ")");
    }
    if (*value < low || *value > high)
      return Fail(path, NumberText(json) + " is out of range (" + range + ")");
    return true;
  }

  bool Word(const JsonNode* json, const char* key, const Place& path, uint32_t* value) {
    *value = 0;
    if (!json) return true;
    int64_t v;
    if (!Integer(*json, Member(path, key), 0, 0xFFFFFFFFll, "0..4294967295", &v)) return false;
    *value = static_cast<uint32_t>(v);
    return true;
  }

  // A text in the code page's bytes, ending in NUL, for the library (which copies it):
  // *text points into the JSON text itself when the string is plain ASCII, else into
  // `bytes`, which receives the converted text.
  bool Text(const JsonNode& json, const Place& path, std::string* bytes, char** text) {
    if (json.kind != JsonNode::kString) return Fail(path, "should be a text \"...\"");
    const char* chars = m_store.Chars(json);
    const size_t length = json.span.length;
    // Bytes below 0x80 are the same in every code page and in UTF-8, and hold no NUL here.
    if (AllWithin<0x01>(reinterpret_cast<const unsigned char*>(chars), length)) {
      *text = const_cast<char*>(chars);  // unescaped in place, so followed by its NUL
      return true;
    }
    std::string why;
    if (!Utf8ToBytes(std::string(chars, length), m_page, bytes, &why)) return Fail(path, why);
    *text = &(*bytes)[0];
    return true;
  }

  // A text member `key` with value `json`, as Text gives it; null when absent.
  bool TextMember(const JsonNode* json, const char* key, const Place& path, std::string* bytes,
                  char** text) {
    *text = nullptr;
    return !json || Text(*json, Member(path, key), bytes, text);
  }

  // "16#" followed by exactly `digits` hexadecimal digits.
  static bool Bits(const char* text, size_t length, int digits, uint64_t* bits) {
    if (length != static_cast<size_t>(3 + digits) || std::memcmp(text, "16#", 3) != 0) return false;
    uint64_t value = 0;
    for (size_t i = 3; i < length; ++i) {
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

  bool Real(const JsonNode& json, const Place& path, float* value) {
    if (json.kind == JsonNode::kString) {
      uint64_t bits;
      if (!Bits(m_store.Chars(json), json.span.length, 8, &bits))
        return Fail(path, "should be a number, or \"16#\" and 8 hexadecimal digits of its bits");
      const uint32_t word = static_cast<uint32_t>(bits);
      std::memcpy(value, &word, 4);
      return true;
    }
    if (!IsNumber(json)) return Fail(path, "should be a number");
    const double number = RealOf(json);
    if (std::fabs(number) > FLT_MAX)
      return Fail(path, NumberText(json) + " is beyond the range of REAL");
    *value = static_cast<float>(number);
    return true;
  }

  bool LReal(const JsonNode& json, const Place& path, double* value) {
    if (json.kind == JsonNode::kString) {
      uint64_t bits;
      if (!Bits(m_store.Chars(json), json.span.length, 16, &bits))
        return Fail(path, "should be a number, or \"16#\" and 16 hexadecimal digits of its bits");
      std::memcpy(value, &bits, 8);
      return true;
    }
    if (!IsNumber(json)) return Fail(path, "should be a number");
    *value = RealOf(json);
    return true;
  }

  bool ReadParameter(const JsonNode& json, const Place& path, std::string* image, int depth);
  // The descriptor kept for parameters of `type` with a value, made on first use.
  ParameterDesc* Kept(ParameterType type) {
    std::unique_ptr<ParameterDesc>& kept = m_kept[type];
    if (!kept) kept.reset(new ParameterDesc(-1, nullptr, type));
    return kept.get();
  }
  bool ReadValue(const JsonNode& json, const Place& path, Parameter& parameter);

  CodePage m_page;
  const JsonStore& m_store;
  std::string* m_error;
  // Reused for every parameter, so that reading one allocates nothing for its texts.
  std::string m_name, m_comment, m_text;
  // The descriptors kept for parameters of elementary types and enumerations, by type code.
  std::unique_ptr<ParameterDesc> m_kept[PT_DEVICETABLE + 1];
  // Given each device's texts and words in turn, for the head of its image; it never holds
  // a descriptor.
  DeviceDescription m_device;
};

// Deeper nesting than the library's checked load accepts would give a file that cannot be
// read back.
const int kMaxDepth = 32;

bool Builder::ReadTable(const JsonNode& json, const Place& path, std::string* image, size_t start,
                        uint32_t streamed, int depth) {
  static const JsonKey kKeys[] = {kKeyReserved, kKeyDevices};
  const JsonNode* slots[2];
  if (!Object(json, path) ||
      (!m_store.Collect(json, kKeys, slots) && !OnlyKeys(json, path, "a device table", kKeys)))
    return false;
  if (depth > kMaxDepth)
    return Fail(path, "device tables nest deeper than " + std::to_string(kMaxDepth) + " levels");
  uint32_t reserved;
  if (!Word(slots[0], "reserved", path, &reserved)) return false;
  uint32_t count = streamed;
  if (const JsonNode* devices = slots[1]) {
    const Place where = Member(path, "devices");
    if (devices->kind != JsonNode::kArray) return Fail(where, "should be a list [ ... ]");
    for (size_t i = 0; i < m_store.Size(*devices); ++i, ++count)
      if (!ReadDevice(m_store.Child(*devices, i), Element(where, i), image, depth)) return false;
  }
  PutWord(image, start, reserved);
  PutWord(image, start + 4, count);
  return true;
}

bool Builder::ReadDevice(const JsonNode& json, const Place& path, std::string* image, int depth) {
  static const JsonKey kKeys[] = {kKeyName,     kKeyProject,   kKeyInstance, kKeyInfo,
                                  kKeyGuid,     kKeyFlags,     kKeyAddress,  kKeyDwords,
                                  kKeyReserved, kKeyParameters};
  const JsonNode* slots[10];
  if (!Object(json, path) ||
      (!m_store.Collect(json, kKeys, slots) && !OnlyKeys(json, path, "a device", kKeys)))
    return false;
  // Texts of nested devices are read after this device's texts are used.
  std::string name, project, instance, info;
  char *namePtr, *projectPtr, *instancePtr, *infoPtr;
  if (!TextMember(slots[0], "name", path, &name, &namePtr) ||
      !TextMember(slots[1], "project", path, &project, &projectPtr) ||
      !TextMember(slots[2], "instance", path, &instance, &instancePtr) ||
      !TextMember(slots[3], "info", path, &info, &infoPtr))
    return false;
  GUID guid = {};
  if (const JsonNode* text = slots[4]) {
    const Place where = Member(path, "guid");
    if (text->kind != JsonNode::kString) return Fail(where, "should be a GUID text \"{...}\"");
    std::string copy = m_store.Text(*text);
    if (!KorUtilStringToGUID(&copy[0], &guid))
      return Fail(where, "\"" + copy + "\" is not a GUID: " + GuidRefusalReason(copy));
  }
  uint32_t flags, address, dwords, reserved;
  if (!Word(slots[5], "flags", path, &flags) || !Word(slots[6], "address", path, &address) ||
      !Word(slots[7], "dwords", path, &dwords) || !Word(slots[8], "reserved", path, &reserved))
    return false;

  // The head of the image (size, reserved word, GUID, words, texts and a descriptor count of
  // 0) as the library writes it; the descriptors' images follow, then the count and the size
  // are set.
  m_device.SetName(namePtr);
  m_device.SetProjectName(projectPtr);
  m_device.SetInstanceName(instancePtr);
  m_device.SetInfoText(infoPtr);
  m_device.SetGUID(guid);
  m_device.SetFlags(0xFFFFFFFFul, 0);
  m_device.SetFlags(flags, 1);
  m_device.SetAddress(address);
  m_device.SetNumOfDWords(dwords);
  const size_t start = image->size();
  if (!Append(m_device, path, image)) return false;
  const size_t countAt = image->size() - 4;
  PutWord(image, start + 4, reserved);

  uint32_t count = 0;
  if (const JsonNode* parameters = slots[9]) {
    const Place where = Member(path, "parameters");
    if (parameters->kind != JsonNode::kArray) return Fail(where, "should be a list [ ... ]");
    for (size_t i = 0; i < m_store.Size(*parameters); ++i, ++count)
      if (!ReadParameter(m_store.Child(*parameters, i), Element(where, i), image, depth))
        return false;
  }
  const size_t size = image->size() - start;
  if (size > UINT32_MAX) return Fail(path, "the device's image would exceed 4 GB");
  PutWord(image, countAt, count);
  PutWord(image, start, static_cast<uint32_t>(size));
  return true;
}

// The keys of a parameter, and which of them each kind of parameter carries besides id,
// name, comment and type.
const JsonKey kParameterKeys[] = {kKeyId,    kKeyName,  kKeyComment, kKeyType, kKeyLower,
                                  kKeyUpper, kKeyValue, kKeyEntries, kKeyTable};
const JsonKey kRangeKeys[] = {kKeyId,    kKeyName,  kKeyComment, kKeyType,
                              kKeyLower, kKeyUpper, kKeyValue};
const JsonKey kEnumKeys[] = {kKeyId, kKeyName, kKeyComment, kKeyType, kKeyEntries, kKeyValue};
const JsonKey kTableKeys[] = {kKeyId, kKeyName, kKeyComment, kKeyType, kKeyTable};
const JsonKey kValueKeys[] = {kKeyId, kKeyName, kKeyComment, kKeyType, kKeyValue};
const JsonKey kBareKeys[] = {kKeyId, kKeyName, kKeyComment, kKeyType};
enum { kId, kName, kComment, kType, kLower, kUpper, kValue, kEntries, kTable };
const unsigned kRangeSlots = 1u << kLower | 1u << kUpper | 1u << kValue;
const unsigned kEnumSlots = 1u << kEntries | 1u << kValue;
const unsigned kTableSlots = 1u << kTable;
const unsigned kValueSlots = 1u << kValue;

bool Builder::ReadParameter(const JsonNode& json, const Place& path, std::string* image,
                            int depth) {
  if (!Object(json, path)) return false;
  const JsonNode* slots[9];
  const bool known = m_store.Collect(json, kParameterKeys, slots);
  const JsonNode* typeJson = slots[kType];
  if (!typeJson)
    return Fail(path, "has no \"type\" (BOOL, SINT, INT, DINT, ..., ENUM, DEVICETABLE)");
  int64_t type = -1;
  if (typeJson->kind == JsonNode::kString) {
    type = TypeFromName(m_store.Chars(*typeJson), typeJson->span.length);
    if (type < 0)
      return Fail(Member(path, "type"),
                  "unknown type \"" + m_store.Text(*typeJson) +
                      "\" (NONE, BOOL, SINT, INT, DINT, BYTE, WORD, DWORD, REAL, LREAL, STRING, "
                      "TIME, SUBRANGE, SUBRANGE_REAL, SUBRANGE_LREAL, ENUM, USINT, UINT, UDINT, "
                      "DEVICETABLE)");
  } else if (!Integer(*typeJson, Member(path, "type"), INT32_MIN, INT32_MAX,
                      "a type name, or a code that fits 32 bits", &type)) {
    return false;
  }

  unsigned allowed;
  switch (type) {
    case PT_SUBRANGE:
    case PT_SUBRANGE_REAL:
    case PT_SUBRANGE_LREAL:
      allowed = kRangeSlots;
      break;
    case PT_ENUM:
      allowed = kEnumSlots;
      break;
    case PT_DEVICETABLE:
      allowed = kTableSlots;
      break;
    default:
      allowed =
          ValueWidth(static_cast<ParameterType>(type)) > 0 || type == PT_STRING ? kValueSlots : 0;
  }
  bool keysOk = known;
  for (int slot = kLower; slot <= kTable; ++slot)
    keysOk = keysOk && (!slots[slot] || (allowed & 1u << slot));
  if (!keysOk) {
    // The message names the first key this kind of parameter does not carry.
    const std::string kind =
        "a parameter of type " + (type >= PT_NONE && type <= PT_DEVICETABLE
                                      ? std::string(TypeName(static_cast<int>(type)))
                                      : std::to_string(type));
    const char* what = kind.c_str();
    if (allowed == kRangeSlots) return OnlyKeys(json, path, what, kRangeKeys);
    if (allowed == kEnumSlots) return OnlyKeys(json, path, what, kEnumKeys);
    if (allowed == kTableSlots) return OnlyKeys(json, path, what, kTableKeys);
    if (allowed == kValueSlots) return OnlyKeys(json, path, what, kValueKeys);
    return OnlyKeys(json, path, what, kBareKeys);
  }

  int64_t id = -1;
  if (slots[kId] && !Integer(*slots[kId], Member(path, "id"), INT32_MIN, INT32_MAX,
                             "a signed 32-bit number", &id))
    return false;
  char *namePtr, *commentPtr;
  if (!TextMember(slots[kName], "name", path, &m_name, &namePtr) ||
      !TextMember(slots[kComment], "comment", path, &m_comment, &commentPtr))
    return false;
  const long idValue = static_cast<long>(id);
  // Sets the stored value, when the JSON gives one, and appends the descriptor's image.
  auto addWithValue = [&](ParameterDesc& desc) {
    const JsonNode* value = slots[kValue];
    if (value && !ReadValue(*value, Member(path, "value"), *desc.GetParameter())) return false;
    return Append(desc, path, image);
  };
  const JsonNode* lowerJson = slots[kLower];
  const JsonNode* upperJson = slots[kUpper];

  if (type == PT_SUBRANGE) {
    int64_t lower = 0, upper = 0;
    if ((lowerJson && !Integer(*lowerJson, Member(path, "lower"), INT32_MIN, INT32_MAX,
                               "a signed 32-bit number", &lower)) ||
        (upperJson && !Integer(*upperJson, Member(path, "upper"), INT32_MIN, INT32_MAX,
                               "a signed 32-bit number", &upper)))
      return false;
    ParameterDesc desc(idValue, namePtr, static_cast<long>(lower), static_cast<long>(upper),
                       commentPtr);
    return addWithValue(desc);
  }
  if (type == PT_SUBRANGE_REAL) {
    float lower = 0, upper = 0;
    if ((lowerJson && !Real(*lowerJson, Member(path, "lower"), &lower)) ||
        (upperJson && !Real(*upperJson, Member(path, "upper"), &upper)))
      return false;
    ParameterDesc desc(idValue, namePtr, lower, upper, commentPtr);
    return addWithValue(desc);
  }
  if (type == PT_SUBRANGE_LREAL) {
    double lower = 0, upper = 0;
    if ((lowerJson && !LReal(*lowerJson, Member(path, "lower"), &lower)) ||
        (upperJson && !LReal(*upperJson, Member(path, "upper"), &upper)))
      return false;
    ParameterDesc desc(idValue, namePtr, lower, upper, commentPtr);
    return addWithValue(desc);
  }
  if (type == PT_ENUM) {
    // With a value given, the kept descriptor of the type takes the entries in turn.
    ParameterDesc* kept = slots[kValue] ? Kept(PT_ENUM) : nullptr;
    ParameterEnum* keptList = kept ? dynamic_cast<ParameterEnum*>(kept->GetParameter()) : nullptr;
    ParameterEnum local;
    ParameterEnum& list = keptList ? *keptList : local;
    if (keptList) keptList->Clear();
    if (const JsonNode* entries = slots[kEntries]) {
      static const JsonKey kEntryKeys[] = {kKeyValue, kKeyText};
      const Place where = Member(path, "entries");
      if (entries->kind != JsonNode::kArray) return Fail(where, "should be a list [ ... ]");
      for (size_t i = 0; i < m_store.Size(*entries); ++i) {
        const JsonNode& entry = m_store.Child(*entries, i);
        const Place at = Element(where, i);
        const JsonNode* entrySlots[2];
        if (!Object(entry, at) || (!m_store.Collect(entry, kEntryKeys, entrySlots) &&
                                   !OnlyKeys(entry, at, "an enumeration entry", kEntryKeys)))
          return false;
        int64_t value = 0;
        if (entrySlots[0] && !Integer(*entrySlots[0], Member(at, "value"), INT32_MIN, INT32_MAX,
                                      "a signed 32-bit number", &value))
          return false;
        char* text;
        if (!TextMember(entrySlots[1], "text", at, &m_text, &text)) return false;
        list.AddValue(static_cast<long>(value), text);
      }
    }
    if (keptList) {
      kept->SetId(idValue);
      kept->SetName(namePtr);
      kept->SetComment(commentPtr);
      return addWithValue(*kept);
    }
    ParameterDesc desc(idValue, namePtr, &list, commentPtr);
    return addWithValue(desc);
  }
  if (type == PT_DEVICETABLE) {
    // The descriptor makes the parameter of the class its code calls for. Its nested table
    // is read into an image of its own and loaded, and the descriptor's image then appended.
    ParameterDesc desc(idValue, namePtr, PT_DEVICETABLE, commentPtr);
    ParameterDeviceTable* table = dynamic_cast<ParameterDeviceTable*>(desc.GetParameter());
    if (!table) return Fail(path, "the library made no device-table parameter");
    if (const JsonNode* tableJson = slots[kTable]) {
      std::string nested;
      const size_t start = BeginTable(&nested);
      if (!ReadTable(*tableJson, Member(path, "table"), &nested, start, 0, depth + 1)) return false;
      unsigned char* bytes = reinterpret_cast<unsigned char*>(&nested[0]);
      if (table->GetDeviceTable()->LoadChecked(bytes, nested.size(), 0) != bytes + nested.size())
        return Fail(Member(path, "table"), "no memory left for the device table");
    }
    return Append(desc, path, image);
  }

  // A parameter of an elementary type whose value is given: one descriptor per type is
  // kept and given each parameter's fields in turn, as the device stores a copy anyway.
  const KorParamTypeInfo* row = KorParamType(static_cast<int>(type));
  if (slots[kValue] && row && KorParamIsElementary(*row)) {
    ParameterDesc* kept = Kept(static_cast<ParameterType>(type));
    kept->SetId(idValue);
    kept->SetName(namePtr);
    kept->SetComment(commentPtr);
    return addWithValue(*kept);
  }
  ParameterDesc desc(idValue, namePtr, static_cast<ParameterType>(type), commentPtr);
  return addWithValue(desc);
}

// Sets the stored value exactly; integers must lie in the type's range.
bool Builder::ReadValue(const JsonNode& json, const Place& path, Parameter& parameter) {
  const ParameterType type = parameter.GetType();
  const KorParamTypeInfo* row = KorParamType(type);
  const KorParamKind kind = row ? row->kind : KPK_NONE;
  unsigned char bytes[8] = {};
  int64_t number = 0;
  switch (kind == KPK_SUBRANGE_REAL ? KPK_REAL : kind) {
    case KPK_BOOL:
      if (json.kind == JsonNode::kBool) {
        bytes[0] = json.truth ? 1 : 0;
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
      char* text;
      if (!Text(json, path, &m_text, &text)) return false;
      parameter.SetStringValue(text);
      return true;
    }
    default: {
      // A whole number within the range of its type, stored in the type's width.
      long long lowest, highest;
      const unsigned width = ValueWidth(type);
      if (width == 0 || !IntegerRange(type, &lowest, &highest))
        return Fail(path, "a parameter of this type holds no value");
      if (json.kind == JsonNode::kSigned && json.whole >= lowest && json.whole <= highest) {
        number = json.whole;
      } else if (json.kind == JsonNode::kUnsigned &&
                 json.count <= static_cast<unsigned long long>(highest)) {
        number = static_cast<int64_t>(json.count);
      } else {
        // Out of range or not a whole number: the check says which.
        const std::string range = std::string(TypeName(type)) + ": " + std::to_string(lowest) +
                                  ".." + std::to_string(highest);
        if (!Integer(json, path, lowest, highest, range.c_str(), &number)) return false;
      }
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

// The reader descends one call level per array or object: this bound keeps its stack small
// (a catalogue nested as deep as a file may be needs under 200 levels).
const size_t kMaxJsonDepth = 512;

// Receives the reader's events and keeps the values as nodes. The elements of the top
// table's device list are handed to the builder one at a time as each is complete, their
// images appended to `image` and their nodes dropped; the rest (the top object, its device
// list empty) stays for the end.
class JsonEvents : public JsonStore {
public:
  JsonEvents(const std::string& text, const JsonReader& stream, CodePage page, std::string* image,
             std::string* error)
      : JsonStore(text.data()),
        m_source(text),
        m_stream(stream),
        m_builder(page, *this, error),
        m_image(image),
        m_start(Builder::BeginTable(image)),
        m_error(error) {}

  bool Failed() const { return m_failed; }
  // Reads the rest of the top table once the whole text is read.
  bool ReadTop() {
    const Place top = {nullptr, nullptr, 0};
    return m_pendingCount == 1 && m_builder.ReadTable(m_pending[0], top, m_image, m_start,
                                                      static_cast<uint32_t>(m_index), 1);
  }

  bool Null() {
    if (InDeviceList()) return Put(Scalar(JsonNode::kNull));
    Pending().kind = JsonNode::kNull;
    return true;
  }
  bool Bool(bool truth) {
    JsonNode node = Scalar(JsonNode::kBool);
    node.truth = truth;
    if (InDeviceList()) return Put(node);
    JsonNode& pending = Pending();
    pending.kind = JsonNode::kBool;
    pending.truth = truth;
    return true;
  }
  // Numbers come as their text.
  bool Number(const char* text, size_t length) {
    if (!InDeviceList()) return ReadNumber(text, length, &Pending());
    JsonNode node = Scalar(JsonNode::kSigned);
    return ReadNumber(text, length, &node) && Put(node);
  }
  bool String(const char* text, size_t length) {
    if (!Utf8(text, length)) return false;
    if (InDeviceList()) return Put(Chars(text, length));
    SetChars(Pending(), text, length);
    return true;
  }
  bool Key(const char* text, size_t length) {
    const JsonKey key = KeyOf(text, length);
    if (key == kNoKey && !Utf8(text, length)) return false;  // a known key is ASCII
    JsonNode& node = Pending();
    SetChars(node, text, length);
    node.key = key;
    m_devicesKey = node.key == kKeyDevices && m_frames.size() == 1 && m_frames[0].object;
    return true;
  }
  bool StartObject() { return Open(true); }
  bool StartArray() { return Open(false); }
  bool EndObject() { return Close(JsonNode::kObject); }
  bool EndArray() { return Close(JsonNode::kArray); }

  // The line and column of byte `offset` of the text as it was, counted from 1. Line ends
  // that unescaping wrote into strings are not counted.
  std::string TextPlace(size_t offset) const {
    size_t line = 1, column = 1;
    auto written = m_writtenLineEnds.begin();
    for (size_t i = 0; i < offset && i < m_source.size(); ++i) {
      while (written != m_writtenLineEnds.end() && *written < i) ++written;
      if (m_source[i] == '\n' && (written == m_writtenLineEnds.end() || *written != i))
        ++line, column = 1;
      else
        ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
  }

private:
  struct Frame {
    size_t first;  // its first pending child
    bool object;
    bool devices;  // the top table's device list
  };

  static JsonNode Scalar(JsonNode::Kind kind) {
    JsonNode node;
    node.kind = kind;
    node.key = kNoKey;
    node.truth = false;
    node.count = 0;
    return node;
  }
  // A string or key unescaped in place: `length` bytes at `text` within the text.
  JsonNode Chars(const char* text, size_t length) {
    JsonNode node = Scalar(JsonNode::kString);
    SetChars(node, text, length);
    return node;
  }
  void SetChars(JsonNode& node, const char* text, size_t length) {
    node.kind = JsonNode::kString;
    node.span = {static_cast<uint32_t>(text - m_source.data()), static_cast<uint32_t>(length)};
  }
  // A new pending value, filled in where it lies: a node assembled on the stack and then
  // copied would be read back whole right after being written in parts, which stalls.
  JsonNode& Pending() {
    if (m_pendingCount == m_pending.size()) m_pending.resize(m_pending.size() * 2 + 64);
    JsonNode& node = m_pending[m_pendingCount++];
    node.key = kNoKey;
    node.truth = false;
    node.count = 0;
    return node;
  }

  // A whole number that fits 64 bits stays whole (unsigned when not negative); any other
  // number is a double, the nearest to its text. One beyond a double's range is refused.
  bool ReadNumber(const char* text, size_t length, JsonNode* node) {
    const char* end = text + length;
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
      if (*text == '-') {
        int64_t whole;
        if (std::from_chars(text, end, whole).ec == std::errc()) {
          node->kind = JsonNode::kSigned;
          node->whole = whole;
          return true;
        }
      } else {
        uint64_t count;
        if (std::from_chars(text, end, count).ec == std::errc()) {
          node->kind = JsonNode::kUnsigned;
          node->count = count;
          return true;
        }
      }
    }
    // The nearest double, as strtod gives it; strtod itself only where from_chars reports a
    // number beyond the range of a double, to tell overflow from underflow as it does.
    double real;
    if (std::from_chars(text, end, real).ec == std::errc()) {
      node->kind = JsonNode::kReal;
      node->real = real;
      return true;
    }
    const std::string copy(text, length);
    real = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(real)) {
      const size_t at = static_cast<size_t>(text - m_source.data());
      *m_error = "is not valid JSON: the number " + copy + " at " + TextPlace(at) +
                 " is beyond the range of a double";
      m_failed = true;
      return false;
    }
    node->kind = JsonNode::kReal;
    node->real = real;
    return true;
  }

  // Whether the bytes of a string, unescaped in place, are well-formed UTF-8 (shortest
  // forms, no surrogates, at most U+10FFFF); else the error names the place where the string
  // ends. Bytes below 0x20 came from escapes (the text cannot hold them raw in a string): a
  // line end among them is noted, as the text as it was had none there.
  bool Utf8(const char* text, size_t length) {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = at + length;
    if (AllWithin<0x20>(at, length)) return true;  // printable ASCII, as nearly every text is
    while (at != end) {
      if (end - at >= 8) {
        // Eight bytes at once while all are 0x20 to 0x7F, as nearly every text is.
        uint64_t word;
        std::memcpy(&word, at, 8);
        if ((((word - 0x2020202020202020ull) | word) & 0x8080808080808080ull) == 0) {
          at += 8;
          continue;
        }
      }
      const unsigned char lead = *at++;
      if (lead < 0x80) {
        if (lead == '\n')
          m_writtenLineEnds.push_back(static_cast<size_t>(at - 1 - Bytes(m_source.data())));
        continue;
      }
      int more;
      unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
      if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
      } else {
        return BadUtf8();
      }
      if (end - at < more || *at < low || *at > high) return BadUtf8();
      for (++at; --more > 0; ++at)
        if ((*at & 0xC0) != 0x80) return BadUtf8();
    }
    return true;
  }
  bool BadUtf8() {
    *m_error = "is not valid JSON: parse error at " + TextPlace(m_stream.Tell()) +
               ": the string that ends there is not valid UTF-8";
    m_failed = true;
    return false;
  }

  static const unsigned char* Bytes(const char* text) {
    return reinterpret_cast<const unsigned char*>(text);
  }

  bool InDeviceList() const { return m_frames.size() == 2 && m_frames[1].devices; }

  bool Put(const JsonNode& node) {
    if (!InDeviceList()) {
      Pending() = node;
      return true;
    }
    const Place top = {nullptr, nullptr, 0};
    const Place list = Member(top, "devices");
    const bool read = m_builder.ReadDevice(node, Element(list, m_index++), m_image, 1);
    // Drops the device's nodes and texts, which follow everything kept.
    m_nodes.resize(m_keptNodes);
    if (!read) m_failed = true;
    return read;
  }
  bool Open(bool object) {
    if (m_frames.size() >= kMaxJsonDepth) {
      *m_error = "is not valid JSON: parse error at " + TextPlace(m_stream.Tell() - 1) +
                 ": arrays and objects nest deeper than " + std::to_string(kMaxJsonDepth) +
                 " levels";
      m_failed = true;
      return false;
    }
    const bool devices = !object && m_devicesKey;
    m_devicesKey = false;
    m_frames.push_back({m_pendingCount, object, devices});
    if (devices) m_keptNodes = m_nodes.size();
    return true;
  }
  bool Close(JsonNode::Kind kind) {
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    const uint32_t at = static_cast<uint32_t>(m_nodes.size());
    const uint32_t length = static_cast<uint32_t>(m_pendingCount - frame.first);
    m_nodes.insert(m_nodes.end(), m_pending.begin() + static_cast<std::ptrdiff_t>(frame.first),
                   m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingCount));
    m_pendingCount = frame.first;
    if (InDeviceList()) {
      JsonNode node = Scalar(kind);
      node.span = {at, length};
      return Put(node);
    }
    JsonNode& pending = Pending();
    pending.kind = kind;
    pending.span = {at, length};
    return true;
  }

  const std::string& m_source;  // the text being read in place
  const JsonReader& m_stream;
  std::vector<size_t> m_writtenLineEnds;  // offsets of line ends that unescaping wrote
  Builder m_builder;
  std::string* m_image;  // the top table's image: its head at m_start, then its devices
  size_t m_start;
  std::string* m_error;
  // Values of the open arrays and objects, keys between: the first m_pendingCount nodes.
  std::vector<JsonNode> m_pending;
  size_t m_pendingCount = 0;
  std::vector<Frame> m_frames;  // the open arrays and objects, innermost last
  size_t m_keptNodes = 0;       // what stays when a device's nodes are dropped
  bool m_devicesKey = false;    // the value coming is the top object's "devices"
  size_t m_index = 0;           // the next device's position in the list
  bool m_failed = false;
};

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

bool TableToJson(DeviceTable& table, CodePage page, const TextSink& sink, std::string* error) {
  std::string piece;
  if (page == CodePage::Utf8) {
    // Only UTF-8 texts can fail to convert: they are checked before anything is sent.
    const TextSink discard = [](const char*, size_t) { return true; };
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

bool CatalogImageFromJsonInPlace(std::string& text, CodePage page, std::string* image,
                                 std::string* error) {
  image->clear();
  if (text.size() >= UINT32_MAX) {
    *error = "is not valid JSON: the text is 4 GB or larger";
    return false;
  }
  JsonReader reader(&text[0], text.size());
  // The image is about a seventh of its JSON text; room not written takes no memory.
  image->reserve(text.size() / 4 + 64);
  JsonEvents events(text, reader, page, image, error);
  const bool read = reader.Read(events);
  if (events.Failed()) return false;
  // The reader stops at a NUL byte as at the end: one before the end is refused too.
  if (!read || reader.Tell() != text.size()) {
    const size_t at = read ? reader.Tell() : reader.FaultOffset();
    const std::string why =
        read ? "a NUL byte before the end of the text" : JsonFaultText(reader.Fault());
    *error = "is not valid JSON: parse error at " + events.TextPlace(at) + ": " + why;
    return false;
  }
  return events.ReadTop();
}

bool TableFromJsonInPlace(std::string& text, CodePage page, DeviceTable& table,
                          std::string* error) {
  std::string image;
  if (!CatalogImageFromJsonInPlace(text, page, &image, error)) return false;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&image[0]);
  if (table.LoadChecked(bytes, static_cast<unsigned long>(image.size()), 0) == bytes + image.size())
    return true;
  *error = "no memory left for the catalogue";
  return false;
}
