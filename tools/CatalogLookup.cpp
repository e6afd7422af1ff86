// CatalogLookup.cpp - finding a device and one of its parameters by the names a user gives.
#include "tools/CatalogLookup.h"

#include "tools/Latin1Text.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// The lookups below take char*, so each text becomes a writable NUL-terminated copy; the vector
// must stay alive for as long as the pointer into it is used.
std::vector<char> Mutable(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return copy;
}

// The table's own lookup is tried first, so a device of this table wins over any nested one;
// otherwise each device-table parameter of each device is searched in order and the first hit is
// returned.
DeviceDescription* Search(DeviceTable& table, char* name, char* project, char* instance,
                          int depth) {
  if (DeviceDescription* found = table.GetDevice(name, project, instance)) return found;
  if (depth >= 64) return nullptr;  // loaded tables nest far less deep
  for (unsigned long i = 0; i < table.GetCount(); ++i) {
    DeviceDescription* device = table.GetDevice(i);
    for (unsigned long k = 0; k < device->GetCount(); ++k) {
      ParameterDeviceTable* nested =
          dynamic_cast<ParameterDeviceTable*>(device->GetParameter(k)->GetParameter());
      if (!nested) continue;
      if (DeviceDescription* found =
              Search(*nested->GetDeviceTable(), name, project, instance, depth + 1))
        return found;
    }
  }
  return nullptr;
}

// "A, B, C" of up to `most` texts, "..." after them when there are more.
std::string Listing(const std::vector<std::string>& names, size_t most = 8) {
  std::string list;
  for (size_t i = 0; i < names.size() && i < most; ++i)
    list += (i ? ", " : "") + Printable(names[i]);
  if (names.size() > most) list += ", ...";
  return list;
}

}  // namespace

DeviceDescription* LookUpDevice(DeviceTable& table, const ParameterPath& path, std::string* error) {
  std::vector<char> name = Mutable(path.device);
  std::vector<char> project = Mutable(path.project);
  std::vector<char> instance = Mutable(path.instance);
  DeviceDescription* device = Search(table, name.data(), path.hasProject ? project.data() : nullptr,
                                     path.hasInstance ? instance.data() : nullptr, 0);
  if (device) return device;
  std::string wanted = "no device \"" + path.device + "\"";
  if (path.hasProject) wanted += " of project \"" + path.project + "\"";
  if (path.hasInstance) wanted += " with instance name \"" + path.instance + "\"";
  // The listing names only the devices of the top table, not those in the nested tables the search
  // also went through.
  std::vector<std::string> names;
  for (unsigned long i = 0; i < table.GetCount(); ++i)
    names.push_back(table.GetDevice(i)->GetName());
  *error = wanted + " in " + path.file +
           (names.empty() ? std::string(" (it holds no devices)")
                          : " (devices: " + Listing(names) + ")");
  return nullptr;
}

ParameterDesc* LookUpParameter(DeviceDescription& device, const std::string& key,
                               std::string* error) {
  std::vector<char> name = Mutable(key);
  if (ParameterDesc* desc = device.GetParameterByName(name.data(), PT_NONE)) return desc;
  // The empty key is skipped because strtoll on "" consumes nothing and leaves end at the
  // terminator, which would pass as id 0.
  if (!key.empty()) {
    char* end = nullptr;
    errno = 0;
    const long long id = std::strtoll(key.c_str(), &end, 10);
    // Tried as an id only when strtoll read the whole key and the value fits in 32 bits: "12"
    // gives 12, while "12a" stops at 'a' and "9999999999" is out of range, so neither is tried.
    if (errno == 0 && *end == '\0' && id >= -2147483648LL && id <= 2147483647LL)
      if (ParameterDesc* desc = device.GetParameterById(static_cast<long>(id), PT_NONE))
        return desc;
  }
  // Each entry reads like "Speed (id 3)"; Listing shows at most eight and ends with ", ..." when
  // there are more.
  std::vector<std::string> names;
  for (unsigned long i = 0; i < device.GetCount(); ++i)
    names.push_back(device.GetParameter(i)->GetName() + std::string(" (id ") +
                    std::to_string(device.GetParameter(i)->GetId()) + ")");
  *error = "device \"" + Printable(device.GetName()) + "\" has no parameter \"" + key + "\"" +
           (names.empty() ? std::string(" (it has no parameters)")
                          : " (parameters: " + Listing(names) + ")");
  return nullptr;
}
