// CatalogFault.h - where bytes that are not a device catalogue go wrong.
#ifndef KORUTIL_TOOLS_CATALOGFAULT_H
#define KORUTIL_TOOLS_CATALOGFAULT_H

#include "tools/CatalogForm.h"

#include <cstddef>
#include <string>

// After LoadCatalog refused `bytes` with `loadError`: the place in the allowed form that
// reads furthest, "NAME is not a device catalogue: byte 8: device 0 of 3 is malformed or
// truncated (read as native byte order, plain)", with that byte offset in *offset. When no
// place can be named (empty input, or bytes that read whole in several forms) the result
// is `loadError` and *offset is std::string::npos.
std::string CatalogFaultMessage(const std::string& bytes, const std::string& name,
                                const FormChoice& choice, const std::string& loadError,
                                size_t* offset);

#endif
