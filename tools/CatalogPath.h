// CatalogPath.h - naming a device or a parameter of a catalogue by a path.
//
//   Pump/Speed                         parameter Speed of the device Pump
//   Pump[P-101]/Speed                  ... of the Pump whose instance name is P-101
//   Pump[Plant1:P-101]/Speed           ... of project Plant1 and instance P-101
//   Pump/Sensors/Sensor[S-2]/Enabled   through the device-table parameter Sensors
//   Pump/#3                            the parameter whose id is 3
//
// The first device is looked for at every depth of the catalogue, the following ones in the
// table named before them. Names are compared ignoring the case of ASCII letters. Texts are
// bytes of the catalogue's code page.
#ifndef KORUTIL_TOOLS_CATALOGPATH_H
#define KORUTIL_TOOLS_CATALOGPATH_H

#include "tools/CodePage.h"

#include <korutil/Device.h>

#include <functional>
#include <string>
#include <vector>

// One device of a path: its name, and the project and instance names when given.
struct DeviceStep {
  std::string name;
  std::string project;
  std::string instance;
  bool hasProject = false;
  bool hasInstance = false;
};

struct CatalogPath {
  std::vector<DeviceStep> devices;  // at least one
  std::vector<std::string> tables;  // tables[i]: the parameter of devices[i] holding devices[i+1]
  std::string parameter;            // a name, "#" and an id, or (old form) an id alone
};

// Reads "Device[Project:Instance]/Table/Device/.../Parameter". False with *error when the
// text is no such path.
bool ParseCatalogPath(const std::string& text, CatalogPath* path, std::string* error);

// The one parameter the path names, with its device and the path written out in full
// (every device with its project and instance). False with a one-line *error when nothing
// matches, or when several do (listing each with its full path).
struct FoundParameter {
  DeviceDescription* device = nullptr;
  ParameterDesc* desc = nullptr;
  std::string path;  // printable, e.g. "Pump[Plant1:P-101]/Speed"
};
bool FindParameter(DeviceTable& table, const CatalogPath& path, CodePage page,
                   FoundParameter* found, std::string* error);

// "Pump[Plant1:P-101]", "Pump[P-101]" (no project), "Pump" (neither), printable.
std::string DeviceLabel(DeviceDescription& device, CodePage page);

// Calls visit(device, path, depth) for every device of the table and of its nested tables,
// depth first in table order; `path` is the device's full printable path.
void VisitDevices(DeviceTable& table, CodePage page,
                  const std::function<void(DeviceDescription&, const std::string&, int)>& visit);

#endif
