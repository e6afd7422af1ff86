// CatalogFile.h - writing a stored device catalogue safely.
#ifndef KORUTIL_TOOLS_CATALOGFILE_H
#define KORUTIL_TOOLS_CATALOGFILE_H

#include "tools/CatalogForm.h"

#include <korutil/Device.h>

#include <string>

// Writes the table's image to a new file beside `path` through a file device, and only
// when every byte was written replaces `path` with it in one step. On failure the old file
// is untouched, the new one removed, and *error holds a one-line reason.
bool WriteCatalog(const std::string& path, const CatalogForm& form, DeviceTable& table,
                  std::string* error);

#endif
