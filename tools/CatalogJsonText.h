// CatalogJsonText.h - a device catalogue from JSON text of any source, with messages for
// people; the JSON text of a catalogue is TableToJsonText (CatalogJson.h).
#ifndef KORUTIL_TOOLS_CATALOGJSONTEXT_H
#define KORUTIL_TOOLS_CATALOGJSONTEXT_H

#include "tools/CatalogJson.h"
#include "tools/CodePage.h"

#include <korutil/Device.h>

#include <string>

// Fills the empty `table` from JSON text. The text is UTF-8 (a byte order mark is
// skipped; UTF-16 and UTF-32 are refused by name). False with one line in *error that
// names `source` and the place: a JSON syntax fault with its line and column, or the field
// of the catalogue that is wrong. No exception leaves this function.
bool TableFromJsonText(std::string text, const std::string& source, CodePage page,
                       DeviceTable& table, std::string* error);

// The same, giving the catalogue's image in the machine's byte order (CatalogJson.h).
bool CatalogImageFromJsonText(std::string text, const std::string& source, CodePage page,
                              std::string* image, std::string* error);

#endif
