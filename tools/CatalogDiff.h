// CatalogDiff.h - the differences between two catalogues, by path.
//
// Devices of a table are paired by GUID and names, most specific first: GUID, name,
// project and instance all equal; then GUID and instance; then name, project and
// instance; then GUID alone; then name and instance. Unpaired devices are added or removed;
// paired devices whose order changed against the others are moved. Parameters of a pair
// are paired by id and name, then by id, then by name. Nested tables are compared the
// same way under their parameter's path.
#ifndef KORUTIL_TOOLS_CATALOGDIFF_H
#define KORUTIL_TOOLS_CATALOGDIFF_H

#include "tools/CodePage.h"

#include <korutil/Device.h>

#include <string>
#include <vector>

struct CatalogChange {
  std::string path;    // the device's or parameter's path in the second catalogue (the first
                       // for a removal), printable
  std::string change;  // "device added", "device removed", "device moved", "name", "project",
                       // "instance", "info", "GUID", "flags", "address", "DWORDs", "reserved",
                       // "parameter added", "parameter removed", "id", "comment", "type",
                       // "value", "bounds", "entries"
  std::string before;  // the old value as text ("" for an addition)
  std::string after;   // the new value as text ("" for a removal)
};

std::vector<CatalogChange> DiffCatalogs(DeviceTable& first, DeviceTable& second, CodePage page);

// "PATH: change BEFORE -> AFTER", or "PATH: device added" and the like.
std::string ChangeLine(const CatalogChange& change);

#endif
