// CatalogFile.h - reading a stored device catalogue and writing one safely.
#ifndef KORUTIL_TOOLS_CATALOGFILE_H
#define KORUTIL_TOOLS_CATALOGFILE_H

#include "tools/Korutil.h"

#include <korutil/Device.h>

#include <string>

// Reads the whole file through a file device (unscrambling it when form.encoded) and loads
// it with the checked load, which refuses a malformed or truncated image. The image must
// fill the file exactly. On failure returns false with a one-line reason in *error, which
// also says when the file reads with the other --swap or --encoded setting.
bool ReadCatalog(const std::string& path, const CatalogForm& form, DeviceTable& table,
                 std::string* error);

// Writes the table's image to a new file beside `path` through a file device, and only
// when every byte was written replaces `path` with it in one step. On failure the old file
// is untouched, the new one removed, and *error holds a one-line reason.
bool WriteCatalog(const std::string& path, const CatalogForm& form, DeviceTable& table,
                  std::string* error);

#endif
