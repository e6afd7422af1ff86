// CatalogLookup.h - finding a device and one of its parameters by the names a user gives.
#ifndef KORUTIL_TOOLS_CATALOGLOOKUP_H
#define KORUTIL_TOOLS_CATALOGLOOKUP_H

#include "tools/Korutil.h"

#include <korutil/Device.h>

#include <string>

// The first device with the path's name (and project and instance name when given), letter
// case ignored: in the table itself, else in the tables of its device-table parameters,
// depth first. Null with a one-line *error naming what was looked for.
DeviceDescription* LookUpDevice(DeviceTable& table, const ParameterPath& path, std::string* error);

// The parameter named `key` (letter case ignored), else the one whose id is `key` when it
// is a whole number. Null with a one-line *error listing the device's parameters.
ParameterDesc* LookUpParameter(DeviceDescription& device, const std::string& key,
                               std::string* error);

#endif
