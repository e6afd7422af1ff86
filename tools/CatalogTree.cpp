// CatalogTree.cpp - a device catalogue as an indented text tree, for people to read.
#include "tools/CatalogTree.h"

#include "tools/GuidText.h"
#include "tools/TextPieces.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Writes the tree's lines into the pieces as it walks the catalogue. Each line is written at a
// cursor into room asked for once: keys, numbers and plain texts go straight into the piece,
// without a string of their own.
class TreeWriter {
public:
  TreeWriter(TextPieces& text, CodePage page) : m_text(text), m_page(page) {}

  // The table's lines at `indent`; false as soon as the sink has refused a piece.
  bool Table(DeviceTable& table, int indent);

private:
  bool Device(DeviceDescription& device, unsigned long index, int indent);
  bool Parameter(ParameterDesc& desc, int indent);

  // Room for a line of at most `length` bytes after `indent` spaces; the spaces are written
  // and the cursor past them returned. End counts the line up to the cursor it is given.
  char* Begin(int indent, std::size_t length) {
    m_line = m_text.Room(static_cast<std::size_t>(indent) + length + 8);
    return TextPieces::Spaces(m_line, static_cast<std::size_t>(indent));
  }
  void End(char* at) { m_text.Advance(static_cast<std::size_t>(at - m_line)); }

  template <std::size_t N>
  static char* Key(char* at, const char (&key)[N]) {
    std::memcpy(at, key, N - 1);
    return at + N - 1;
  }
  template <typename Whole>
  static char* Decimal(char* at, Whole value) {
    return std::to_chars(at, at + kDecimal, value).ptr;
  }
  // ": " and the shown text, or only ":" for an empty one; then the line's end.
  static char* Value(char* at, const std::string_view& shown) {
    if (shown.empty()) {
      *at++ = ':';
    } else {
      std::memcpy(at, ": ", 2);
      std::memcpy(at + 2, shown.data(), shown.size());
      at += 2 + shown.size();
    }
    *at++ = '\n';
    return at;
  }

  // A library text as Printable shows it. Most texts are plain ASCII without a backslash,
  // which Printable leaves as they are: those are shown in place. Valid until the next call.
  std::string_view Shown(const char* text) {
    if (!text) return std::string_view();
    const char* end = text;
    while (*end >= 0x20 && *end < 0x7F && *end != '\\') ++end;
    if (!*end) return std::string_view(text, static_cast<std::size_t>(end - text));
    m_shown = Printable(text, m_page);
    return m_shown;
  }

  // "key: text" on a line of its own.
  template <std::size_t N>
  void TextLine(int indent, const char (&key)[N], const char* text) {
    const std::string_view shown = Shown(text);
    End(Value(Key(Begin(indent, N + 3 + shown.size()), key), shown));
  }
  // "key: number" on a line of its own.
  template <std::size_t N, typename Whole>
  void NumberLine(int indent, const char (&key)[N], Whole value) {
    char* at = Key(Begin(indent, N + 3 + kDecimal), key);
    std::memcpy(at, ": ", 2);
    at = Decimal(at + 2, value);
    *at++ = '\n';
    End(at);
  }

  static const std::size_t kDecimal = 24;  // room for any whole number's digits and sign

  TextPieces& m_text;
  CodePage m_page;
  char* m_line = nullptr;  // where the line being written starts
  std::string m_shown;     // the last text Printable had to convert
};

bool TreeWriter::Parameter(ParameterDesc& desc, int indent) {
  const std::string_view name = Shown(desc.GetName());
  char* at = Key(Begin(indent, 16 + kDecimal + name.size()), "parameter ");
  End(Value(Decimal(at, desc.GetId()), name));
  indent += 2;
  TextLine(indent, "comment", desc.GetComment());
  ::Parameter* parameter = desc.GetParameter();
  if (!parameter) return m_text.Boundary();
  // The library's texts live in buffers that its next call overwrites: each is written out
  // before the next is asked for.
  const char* type = parameter->GetTypeText();
  if (type && *type) {
    TextLine(indent, "type", type);
  } else {
    at = Key(Begin(indent, 16 + kDecimal), "type: (code ");
    at = Decimal(at, static_cast<int>(parameter->GetType()));
    End(Key(at, ")\n"));
  }
  TextLine(indent, "value", parameter->GetValueText());
  if (!m_text.Boundary()) return false;
  // Only a device table has the type code; asked first, as a cast costs more than a call.
  if (parameter->GetType() != PT_DEVICETABLE) return true;
  if (ParameterDeviceTable* table = dynamic_cast<ParameterDeviceTable*>(parameter))
    return Table(*table->GetDeviceTable(), indent);
  return true;
}

bool TreeWriter::Device(DeviceDescription& device, unsigned long index, int indent) {
  char* at = Key(Begin(indent, 8 + kDecimal), "device ");
  at = Decimal(at, index);
  *at++ = '\n';
  End(at);
  indent += 2;
  TextLine(indent, "name", device.GetName());
  TextLine(indent, "project", device.GetProjectName());
  TextLine(indent, "instance", device.GetInstanceName());
  TextLine(indent, "info", device.GetInfoText());
  if (device.HasGUID()) {
    const std::string guid = GuidToText(device.GetGUID());
    End(Value(Key(Begin(indent, 8 + guid.size()), "GUID"), guid));
  } else {
    TextLine(indent, "GUID", "none");
  }
  // The flags as eight hexadecimal digits, as the library writes a DWORD.
  static const char kHex[] = "0123456789ABCDEF";
  const unsigned long flags = device.GetFlags();
  at = Key(Begin(indent, 20), "flags: 16#");
  for (int k = 0; k < 8; ++k) at[k] = kHex[(flags >> (28 - 4 * k)) & 15];
  at[8] = '\n';
  End(at + 9);
  NumberLine(indent, "address", device.GetAddress());
  NumberLine(indent, "DWORDs", device.GetNumOfDWords());
  const unsigned long count = device.GetCount();
  NumberLine(indent, "parameters", count);
  if (!m_text.Boundary()) return false;
  for (unsigned long i = 0; i < count; ++i)
    if (!Parameter(*device.GetParameter(i), indent)) return false;
  return true;
}

bool TreeWriter::Table(DeviceTable& table, int indent) {
  const unsigned long count = table.GetCount();
  char* at = Key(Begin(indent, 16 + kDecimal), "table: ");
  at = Decimal(at, count);
  End(count == 1 ? Key(at, " device\n") : Key(at, " devices\n"));
  for (unsigned long i = 0; i < count; ++i)
    if (!Device(*table.GetDevice(i), i, indent)) return false;
  return true;
}

}  // namespace

bool TableTree(DeviceTable& table, int indent, CodePage page, const TextSink& sink) {
  std::string piece;
  TextPieces text(piece, &sink);
  return TreeWriter(text, page).Table(table, indent) && text.Flush();
}

std::string TableTree(DeviceTable& table, int indent, CodePage page) {
  std::string out;
  TextPieces text(out, nullptr);
  TreeWriter(text, page).Table(table, indent);
  text.Flush();
  return out;
}
