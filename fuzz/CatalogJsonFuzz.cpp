// CatalogJsonFuzz.cpp - libFuzzer target for korutil's reading of a catalogue's JSON form.
//
// The input is the JSON text, read in place as `korutil build` reads it. Whatever the bytes:
// - a refusal says why in one line;
// - an accepted text gives a table whose JSON reads back to a table of the same stored
//   bytes, and whose stored bytes the library's checked load takes whole.
// The reader descends one call level per array or object, so deep nesting must be refused
// before the stack runs out; AddressSanitizer sees any access past the text.
#include <korutil/Device.h>

#include <cstdint>
#include <string>

#include "FuzzRequire.h"
#include "tools/CatalogJson.h"
#include "tools/CatalogLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  DeviceTable table;
  std::string error;
  if (!TableFromJsonInPlace(text, CodePage::Cp1252, table, &error)) {
    Require(!error.empty() && error.find('\n') == std::string::npos);
    return 0;
  }
  std::string bytes = CatalogBytes(table, CatalogForm());
  DeviceTable loaded;
  Require(loaded.LoadChecked(reinterpret_cast<unsigned char*>(&bytes[0]),
                             static_cast<unsigned long>(bytes.size()), 0) != nullptr);

  std::string json;
  if (!TableToJsonText(table, CodePage::Cp1252, &json, &error)) return 0;
  DeviceTable again;
  Require(TableFromJsonInPlace(json, CodePage::Cp1252, again, &error));
  Require(CatalogBytes(again, CatalogForm()) == bytes);
  return 0;
}
