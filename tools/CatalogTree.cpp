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
  if (!value.empty()) out += ' ' + value;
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
  Line(out, indent, "comment", Copy(desc.GetComment(), page));
  Parameter* parameter = desc.GetParameter();
  if (!parameter) return;
  const std::string type = Copy(parameter->GetTypeText(), page);
  Line(out, indent, "type",
       type.empty() ? "(code " + std::to_string(parameter->GetType()) + ")" : type);
  const std::string value = Copy(parameter->GetValueText(), page);
  Line(out, indent, "value", value);
  if (ParameterDeviceTable* table = dynamic_cast<ParameterDeviceTable*>(parameter))
    out += TableTree(*table->GetDeviceTable(), indent, page);
}

void DeviceTree(std::string& out, DeviceDescription& device, unsigned long index, int indent,
                CodePage page) {
  out.append(static_cast<size_t>(indent), ' ');
  out += "device " + std::to_string(index) + "\n";
  indent += 2;
  Line(out, indent, "name", Copy(device.GetName(), page));
  Line(out, indent, "project", Copy(device.GetProjectName(), page));
  Line(out, indent, "instance", Copy(device.GetInstanceName(), page));
  Line(out, indent, "info", Copy(device.GetInfoText(), page));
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
  const unsigned long count = table.GetCount();
  Line(out, indent, "table", std::to_string(count) + (count == 1 ? " device" : " devices"));
  for (unsigned long i = 0; i < count; ++i) DeviceTree(out, *table.GetDevice(i), i, indent, page);
  return out;
}
