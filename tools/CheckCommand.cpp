// CheckCommand.cpp - "korutil check FILE" and "korutil info FILE": is it a catalogue, and
// what does it hold.
#include "tools/CatalogFault.h"
#include "tools/CatalogLoad.h"
#include "tools/CatalogPath.h"
#include "tools/Korutil.h"
#include "tools/ParameterValue.h"

#include <map>

int RunCheck(const CheckOptions& options) {
  std::string bytes, error;
  // A failed read is reported as it comes, and nothing below runs without the file's bytes.
  if (!ReadInputShown(options.file, &bytes, &error)) return ReportFailure(error);
  const std::string name = InputName(options.file);
  DeviceTable table;
  CatalogForm form;
  // The requested form is passed in; `form` receives the form actually found, which the summary
  // names.
  if (LoadCatalog(bytes, name, options.catalog.form, table, &form, &error)) {
    // The count is only the top-level table's: one device reads "1 device", any other count reads
    // "devices".
    return FinishOutput(name + ": a whole device catalogue (" + FormText(form) + ", " +
                        std::to_string(table.GetCount()) +
                        (table.GetCount() == 1 ? " device" : " devices") + ")\n");
  }
  size_t offset;
  // When the load refuses the file, CatalogFaultMessage examines the same bytes again to say where
  // it goes wrong, and that message is printed instead of the load's own error.
  return ReportFailure(CatalogFaultMessage(bytes, name, options.catalog.form, error, &offset));
}

int RunInfo(const CheckOptions& options) {
  std::string bytes, error;
  if (!ReadInputShown(options.file, &bytes, &error)) return ReportFailure(error);
  const std::string name = InputName(options.file);
  DeviceTable table;
  CatalogForm form;
  if (!LoadCatalog(bytes, name, options.catalog.form, table, &form, &error))
    return ReportFailure(error);
  unsigned long devices = 0, parameters = 0;
  int depth = 0;
  std::map<std::string, unsigned long> types;
  // Each visited device is counted along with all its parameters; depth keeps the largest level
  // plus one, so a device at level 0 makes the depth 1.
  VisitDevices(table, options.catalog.page,
               [&](DeviceDescription& device, const std::string&, int level) {
                 ++devices;
                 if (level + 1 > depth) depth = level + 1;
                 for (unsigned long i = 0; i < device.GetCount(); ++i) {
                   ++parameters;
                   const int type = device.GetParameter(i)->GetType();
                   const std::string typeName = TypeName(type);
                   // Types the library has no name for are counted under "code N", e.g. "code 42".
                   // The map keeps the list sorted by name.
                   ++types[typeName.empty() ? "code " + std::to_string(type) : typeName];
                 }
               });
  std::string out = "file: " + name + "\n";
  out += "size: " + std::to_string(bytes.size()) + " bytes\n";
  out += "form: " + FormText(form) + " (" + FormOptions(form) + ")\n";
  // The first number counts every visited device; the one in brackets counts only those in the
  // top-level table.
  out += "devices: " + std::to_string(devices) + " (" + std::to_string(table.GetCount()) +
         " at the top)\n";
  out += "parameters: " + std::to_string(parameters) + "\n";
  out += "nesting depth: " + std::to_string(depth) + "\n";
  out += "types:";
  for (const auto& type : types) out += " " + type.first + " " + std::to_string(type.second) + ",";
  // Each entry ends with a comma and the last one is dropped, so two types print as "types: A 3, B
  // 1". An empty map prints "types: none".
  if (types.empty())
    out += " none";
  else
    out.pop_back();
  return FinishOutput(out + "\n");
}
