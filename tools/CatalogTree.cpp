// CatalogTree.cpp - a device catalogue as an indented text tree, for people to read.
#include "tools/CatalogTree.h"

#include "tools/GuidText.h"
#include "tools/CodePage.h"

#include <cstdio>

namespace {

void Line(std::string& out, int indent, const std::string& key, const std::string& value) {
  out.append(static_cast<size_t>(indent), ' ');
  out += key;
  out += ':';
  if (!value.empty()) {
    out += ' ';
    out += value;
  }
  out += '\n';
}

// A line whose value is a library text, shown as Printable shows it. Most texts are plain
// ASCII without a backslash, which Printable leaves as they are: those are appended directly.
void TextLine(std::string& out, int indent, const char* key, const char* text, CodePage page) {
  if (!text) text = "";
  const char* end = text;
  while (*end >= 0x20 && *end < 0x7F && *end != '\\') ++end;
  if (*end) {
    Line(out, indent, key, Printable(text, page));
    return;
  }
  out.append(static_cast<size_t>(indent), ' ');
  out += key;
  out += ':';
  if (end != text) {
    out += ' ';
    out.append(text, static_cast<size_t>(end - text));
  }
  out += '\n';
}

std::string Hex32(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "16#%08lX", value & 0xFFFFFFFFul);
  return text;
}

// The library's texts live in buffers that the next call overwrites: copy at once.
std::string Copy(const char* text, CodePage page) { return Printable(text ? text : "", page); }

void ParameterTree(std::string& out, ParameterDesc& desc, int indent, CodePage page) {
  Line(out, indent, "parameter " + std::to_string(desc.GetId()), Copy(desc.GetName(), page));
  indent += 2;
  TextLine(out, indent, "comment", desc.GetComment(), page);
  Parameter* parameter = desc.GetParameter();
  if (!parameter) return;
  const std::string type = Copy(parameter->GetTypeText(), page);
  Line(out, indent, "type",
       type.empty() ? "(code " + std::to_string(parameter->GetType()) + ")" : type);
  TextLine(out, indent, "value", parameter->GetValueText(), page);
  if (ParameterDeviceTable* table = dynamic_cast<ParameterDeviceTable*>(parameter))
    out += TableTree(*table->GetDeviceTable(), indent, page);
}

void DeviceTree(std::string& out, DeviceDescription& device, unsigned long index, int indent,
                CodePage page) {
  out.append(static_cast<size_t>(indent), ' ');
  out += "device " + std::to_string(index) + "\n";
  indent += 2;
  TextLine(out, indent, "name", device.GetName(), page);
  TextLine(out, indent, "project", device.GetProjectName(), page);
  TextLine(out, indent, "instance", device.GetInstanceName(), page);
  TextLine(out, indent, "info", device.GetInfoText(), page);
  Line(out, indent, "GUID", device.HasGUID() ? GuidToText(device.GetGUID()) : "none");
  Line(out, indent, "flags", Hex32(device.GetFlags()));
  Line(out, indent, "address", std::to_string(device.GetAddress()));
  Line(out, indent, "DWORDs", std::to_string(device.GetNumOfDWords()));
  const unsigned long count = device.GetCount();
  Line(out, indent, "parameters", std::to_string(count));
  for (unsigned long i = 0; i < count; ++i)
    ParameterTree(out, *device.GetParameter(i), indent, page);
}

}  // namespace

std::string TableTree(DeviceTable& table, int indent, CodePage page) {
  std::string out;
  // The tree runs to a few times the image: room made once instead of growing many times.
  if (indent == 0) out.reserve(static_cast<size_t>(table.GetSize()) * 4);
  const unsigned long count = table.GetCount();
  Line(out, indent, "table", std::to_string(count) + (count == 1 ? " device" : " devices"));
  for (unsigned long i = 0; i < count; ++i) DeviceTree(out, *table.GetDevice(i), i, indent, page);
  return out;
}
