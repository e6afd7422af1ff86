// CatalogTree.cpp - a device catalogue as an indented text tree, for people to read.
#include "tools/CatalogTree.h"

#include "tools/GuidText.h"
#include "tools/TextPieces.h"

#include <charconv>
#include <cstring>

namespace {

// Writes the tree's lines into the pieces as it walks the catalogue: keys, numbers and plain
// texts go straight into the piece, without a string of their own.
class TreeWriter {
public:
  TreeWriter(TextPieces& text, CodePage page) : m_text(text), m_page(page) {}

  // The table's lines at `indent`; false as soon as the sink has refused a piece.
  bool Table(DeviceTable& table, int indent);

private:
  bool Device(DeviceDescription& device, unsigned long index, int indent);
  bool Parameter(ParameterDesc& desc, int indent);

  // `indent` spaces and the key, with no colon yet.
  void Start(int indent, const char* key) {
    const std::size_t length = std::strlen(key);
    char* at = m_text.Room(static_cast<std::size_t>(indent) + length);
    std::memset(at, ' ', static_cast<std::size_t>(indent));
    std::memcpy(at + indent, key, length);
    m_text.Advance(static_cast<std::size_t>(indent) + length);
  }
  template <typename Whole>
  void Number(Whole value) {
    char* at = m_text.Room(24);
    m_text.Advance(static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - at));
  }
  // ": " and the text as Printable shows it, or only ":" for an empty text; then the line's
  // end. Most texts are plain ASCII without a backslash, which Printable leaves as they are:
  // those are copied directly.
  void Text(const char* text);
  // "key: text" on a line of its own.
  void TextLine(int indent, const char* key, const char* text) {
    Start(indent, key);
    Text(text);
  }
  // "key: number" on a line of its own.
  template <typename Whole>
  void NumberLine(int indent, const char* key, Whole value) {
    Start(indent, key);
    m_text.Raw(": ", 2);
    Number(value);
    m_text.Put('\n');
  }

  TextPieces& m_text;
  CodePage m_page;
};

void TreeWriter::Text(const char* text) {
  if (!text) text = "";
  const char* end = text;
  while (*end >= 0x20 && *end < 0x7F && *end != '\\') ++end;
  if (end == text && !*end) {
    m_text.Raw(":\n", 2);
    return;
  }
  m_text.Raw(": ", 2);
  if (*end)
    m_text.Raw(Printable(text, m_page));
  else
    m_text.Raw(text, static_cast<std::size_t>(end - text));
  m_text.Put('\n');
}

bool TreeWriter::Parameter(ParameterDesc& desc, int indent) {
  Start(indent, "parameter ");
  Number(desc.GetId());
  Text(desc.GetName());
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
    Start(indent, "type: (code ");
    Number(static_cast<int>(parameter->GetType()));
    m_text.Raw(")\n", 2);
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
  Start(indent, "device ");
  Number(index);
  m_text.Put('\n');
  indent += 2;
  TextLine(indent, "name", device.GetName());
  TextLine(indent, "project", device.GetProjectName());
  TextLine(indent, "instance", device.GetInstanceName());
  TextLine(indent, "info", device.GetInfoText());
  Start(indent, "GUID: ");
  if (device.HasGUID())
    m_text.Raw(GuidToText(device.GetGUID()));
  else
    m_text.Raw("none", 4);
  m_text.Put('\n');
  // The flags as eight hexadecimal digits, as the library writes a DWORD.
  Start(indent, "flags: 16#");
  static const char kHex[] = "0123456789ABCDEF";
  const unsigned long flags = device.GetFlags();
  char* at = m_text.Room(9);
  for (int k = 0; k < 8; ++k) at[k] = kHex[(flags >> (28 - 4 * k)) & 15];
  at[8] = '\n';
  m_text.Advance(9);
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
  Start(indent, "table: ");
  Number(count);
  m_text.Raw(count == 1 ? " device\n" : " devices\n");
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
