// CheckCommand.cpp - "korutil check FILE" and "korutil info FILE": is it a catalogue, and
// what does it hold.
#include "tools/CatalogLoad.h"
#include "tools/CatalogPath.h"
#include "tools/Korutil.h"
#include "tools/ParameterValue.h"

#include <map>

namespace {

const CatalogForm kForms[4] = {{false, false}, {true, false}, {false, true}, {true, true}};

}  // namespace

int RunCheck(const CheckOptions& options) {
  std::string bytes, error;
  if (!ReadInput(options.file, &bytes, &error)) return ReportFailure(error);
  const std::string name = InputName(options.file);
  DeviceTable table;
  CatalogForm form;
  if (LoadCatalog(bytes, name, options.catalog.form, table, &form, &error)) {
    return FinishOutput(name + ": a whole device catalogue (" + FormText(form) + ", " +
                        std::to_string(table.GetCount()) +
                        (table.GetCount() == 1 ? " device" : " devices") + ")\n");
  }
  if (bytes.empty()) return ReportFailure(error);
  // Name the place in the form that reads furthest; of two that stop at the same place, the
  // one whose device count is the smaller is the likelier form.
  std::string fault;
  size_t furthest = 0;
  unsigned long fewest = 0;
  bool any = false;
  CatalogForm best;
  for (const CatalogForm& f : kForms) {
    if (!options.catalog.form.Allows(f)) continue;
    size_t reached;
    unsigned long count;
    const std::string why = ImageFault(bytes, f, &reached, &count);
    if (why.empty()) continue;  // reads whole: the failure was an ambiguity
    if (!any || reached > furthest || (reached == furthest && count < fewest)) {
      fault = why, furthest = reached, fewest = count, best = f, any = true;
    }
  }
  if (!any) return ReportFailure(error);
  return ReportFailure(name + " is not a device catalogue: " + fault + " (read as " +
                       FormText(best) + ")");
}

int RunInfo(const CheckOptions& options) {
  std::string bytes, error;
  if (!ReadInput(options.file, &bytes, &error)) return ReportFailure(error);
  const std::string name = InputName(options.file);
  DeviceTable table;
  CatalogForm form;
  if (!LoadCatalog(bytes, name, options.catalog.form, table, &form, &error))
    return ReportFailure(error);
  unsigned long devices = 0, parameters = 0;
  int depth = 0;
  std::map<std::string, unsigned long> types;
  VisitDevices(table, options.catalog.page,
               [&](DeviceDescription& device, const std::string&, int level) {
                 ++devices;
                 if (level + 1 > depth) depth = level + 1;
                 for (unsigned long i = 0; i < device.GetCount(); ++i) {
                   ++parameters;
                   const int type = device.GetParameter(i)->GetType();
                   const std::string typeName = TypeName(type);
                   ++types[typeName.empty() ? "code " + std::to_string(type) : typeName];
                 }
               });
  std::string out = "file: " + name + "\n";
  out += "size: " + std::to_string(bytes.size()) + " bytes\n";
  out += "form: " + FormText(form) + " (" + FormOptions(form) + ")\n";
  out += "devices: " + std::to_string(devices) + " (" + std::to_string(table.GetCount()) +
         " at the top)\n";
  out += "parameters: " + std::to_string(parameters) + "\n";
  out += "nesting depth: " + std::to_string(depth) + "\n";
  out += "types:";
  for (const auto& type : types) out += " " + type.first + " " + std::to_string(type.second) + ",";
  if (types.empty()) out += " none";
  else out.pop_back();
  return FinishOutput(out + "\n");
}
