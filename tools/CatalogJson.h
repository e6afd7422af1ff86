// CatalogJson.h - a device catalogue as JSON and back, byte for byte.
//
// The JSON form carries everything a catalogue image holds: per table its devices (and a
// non-zero reserved word); per device the four texts, the GUID in registry text form, flags,
// address, DWORD count, reserved word when non-zero, and the parameters; per parameter id,
// name, comment, type name ("DINT", "SUBRANGE_REAL", ..., or the number of a code outside
// 0 to 19), the stored value, the bounds of a subrange, the entries of an enumeration and
// the nested table of a device-table parameter. Real values are numbers that convert back
// to the same bits (non-finite ones as "16#" followed by their bits in hexadecimal), and
// texts are the catalogue's bytes in a code page, written as UTF-8. So building a catalogue
// from the JSON of a file, in the same code page, gives the file's bytes again.
#ifndef KORUTIL_TOOLS_CATALOGJSON_H
#define KORUTIL_TOOLS_CATALOGJSON_H

#include "tools/CodePage.h"
#include "tools/TextPieces.h"

#include <korutil/Device.h>

#include <cstddef>
#include <string>

// The JSON text of the table, indented by two spaces a level and ending in a newline, written
// straight from the objects. False with *error (naming the place) only when a text is not
// valid in `page` (utf8).
bool TableToJsonText(DeviceTable& table, CodePage page, std::string* text, std::string* error);

// The same text handed to `sink` in pieces of some tens of kilobytes as it is written, so
// that it is never held whole. False with *error (naming the place) when a text is not
// valid in `page`, which is found before any piece is sent; false with *error empty when
// the sink refused a piece.
bool TableToJson(DeviceTable& table, CodePage page, const TextSink& sink, std::string* error);

// The catalogue image of JSON text (UTF-8), as DeviceTable::Save writes it in the machine's
// byte order, read as a stream: each device of the top table is turned into its image as
// soon as its text is read, so the whole document is never held. On bad input returns false
// and sets *error to one line naming the place, e.g.
// "devices[0].parameters[1].value: 300 is out of range (SINT: -128..127)"; *image is then
// unspecified. Text that is not JSON gives "is not valid JSON: ..." with its line and
// column. A key given twice takes its last value.
// The text is read where it stands: strings are unescaped in place, so `text` is changed
// (its size stays). A caller that keeps its text passes a copy (CatalogJsonText.h does).
bool CatalogImageFromJsonInPlace(std::string& text, CodePage page, std::string* image,
                                 std::string* error);

// The same, loaded into the empty `table` (in an unspecified state after a failure).
bool TableFromJsonInPlace(std::string& text, CodePage page, DeviceTable& table, std::string* error);

#endif
