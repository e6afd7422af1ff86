// ParameterCommands.cpp - "korutil get" and "korutil set": one parameter of a stored device.
#include "tools/CatalogFile.h"
#include "tools/CatalogLookup.h"
#include "tools/Korutil.h"
#include "tools/Latin1Text.h"
#include "tools/ParameterValue.h"

#include <cstdio>
#include <vector>

namespace {

// Loads the file and finds the parameter; null after reporting why not.
Parameter* Locate(const ParameterPath& path, DeviceTable& table, ParameterDesc** descOut,
                  std::string* error) {
  if (!ReadCatalog(path.file, path.form, table, error)) return nullptr;
  DeviceDescription* device = LookUpDevice(table, path, error);
  if (!device) return nullptr;
  ParameterDesc* desc = LookUpParameter(*device, path.parameter, error);
  if (!desc) return nullptr;
  *descOut = desc;
  return desc->GetParameter();
}

}  // namespace

int RunGet(const ParameterPath& path) {
  DeviceTable table;
  ParameterDesc* desc = nullptr;
  std::string error;
  Parameter* parameter = Locate(path, table, &desc, &error);
  if (!parameter)
    return error.empty() ? ReportFailure("the parameter holds nothing") : ReportFailure(error);
  std::printf("%s\n", Printable(parameter->GetValueText()).c_str());
  return KORUTIL_EXIT_OK;
}

int RunSet(const SetOptions& options) {
  // Held from reading the file to replacing it: another set on the same file waits, then
  // reads this one's result. A file that cannot be opened is reported by the read.
  CatalogLock lock(options.path.file);
  DeviceTable table;
  ParameterDesc* desc = nullptr;
  std::string error;
  Parameter* parameter = Locate(options.path, table, &desc, &error);
  if (!parameter)
    return error.empty() ? ReportFailure("the parameter holds nothing") : ReportFailure(error);

  const std::string name = "parameter \"" + Printable(desc->GetName()) + "\"";
  const ParameterType type = parameter->GetType();
  if (type == PT_DEVICETABLE)
    return ReportFailure(name + " is a device table; its selection is not stored in the file");
  if (ValueWidth(type) == 0 && type != PT_STRING)
    return ReportFailure(name + " has type " +
                         (type == PT_NONE ? std::string("NONE") : "code " + std::to_string(type)) +
                         " and holds no value");
  std::vector<char> text(options.value.begin(), options.value.end());
  text.push_back('\0');
  if (ParameterEnum* list = dynamic_cast<ParameterEnum*>(parameter)) {
    // An enumeration keeps its value when no entry has the text: say so instead.
    if (list->Find(text.data()) >= list->GetCount()) {
      std::string entries;
      for (unsigned long i = 0; i < list->GetCount(); ++i)
        entries += (i ? ", " : "") + Printable(list->GetValue(i)->GetString());
      return ReportFailure(name + " has no entry \"" + options.value +
                           "\" (entries: " + (entries.empty() ? "none" : entries) + ")");
    }
  }
  if (!lock.Held())
    return ReportFailure(options.path.file + ": cannot lock the file (" + lock.Reason() + ")");
  parameter->SetValue(text.data());
  const std::string stored = Printable(parameter->GetValueText());
  if (!WriteCatalog(options.path.file, options.path.form, table, &error))
    return ReportFailure(error);
  std::printf("%s\n", stored.c_str());
  return KORUTIL_EXIT_OK;
}
