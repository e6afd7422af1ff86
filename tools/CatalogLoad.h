// CatalogLoad.h - reading a stored catalogue in whichever of its four forms it is.
#ifndef KORUTIL_TOOLS_CATALOGLOAD_H
#define KORUTIL_TOOLS_CATALOGLOAD_H

#include "tools/CatalogForm.h"

#include <korutil/Device.h>

#include <cstdint>
#include <functional>
#include <string>

// Told how far a long read has come: `done` of `total` bytes (`total` 0 when unknown).
using ReadProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// "standard input" for "-", else the path itself: the name messages give an input.
std::string InputName(const std::string& path);

// All bytes of the file at `path`, or of standard input for "-". False with a one-line
// *error naming the file and the system's reason (no such file, permission, a folder, ...).
// `progress`, when given, is told after each piece of a few megabytes.
bool ReadInput(const std::string& path, std::string* bytes, std::string* error,
               const ReadProgress& progress = ReadProgress());

// Loads `bytes` with the library's checked load in the forms `choice` allows, and keeps the
// one form whose image fills the bytes exactly (when two forms give the same catalogue, as
// an empty table does in either byte order, the first of native/plain order is taken). False
// with a one-line *error, naming `name`, when no form or more than one form reads.
bool LoadCatalog(const std::string& bytes, const std::string& name, const FormChoice& choice,
                 DeviceTable& table, CatalogForm* form, std::string* error);

// ReadInput, then LoadCatalog.
bool ReadCatalog(const std::string& path, const FormChoice& choice, DeviceTable& table,
                 CatalogForm* form, std::string* error,
                 const ReadProgress& progress = ReadProgress());

// The bytes as stored in `form`: `image` scrambled when form.encoded, unchanged otherwise.
// Scrambling is its own inverse only through a device, so this also unscrambles.
std::string Scrambled(const std::string& image, bool encoded);

// The table's stored bytes in `form`.
std::string CatalogBytes(DeviceTable& table, const CatalogForm& form);

// The stored bytes in `form` of a catalogue image in the machine's byte order (as the
// table's Save writes it unswapped), in *bytes. A swapped form goes through a table loaded
// from the image: false when that load fails (memory ran out, or not a whole image).
bool ImageBytes(std::string image, const CatalogForm& form, std::string* bytes);

// Where a catalogue image goes wrong, for `check`: "" when `bytes` hold exactly one whole
// catalogue in `form`; else one line with the byte offset, e.g. "byte 8: device 0 of 3 is
// malformed or truncated". *furthest is the offset reached and *count the device count the
// head gives (0 when there is none), to rank the forms.
std::string ImageFault(const std::string& bytes, const CatalogForm& form, size_t* furthest,
                       unsigned long* count);

#endif
