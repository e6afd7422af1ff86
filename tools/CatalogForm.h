// CatalogForm.h - how a catalogue file is stored: byte order and scrambling.
#ifndef KORUTIL_TOOLS_CATALOGFORM_H
#define KORUTIL_TOOLS_CATALOGFORM_H

#include <string>

struct CatalogForm {
  bool swap = false;     // multi-byte fields in the other byte order
  bool encoded = false;  // bytes scrambled with the serialization devices' key table
};

// Which forms a read may take: each of the two choices forced, or left to detection.
struct FormChoice {
  int swap = -1;     // 1 --swap, 0 --native, -1 detect
  int encoded = -1;  // 1 --encoded, 0 --plain, -1 detect
  bool Allows(const CatalogForm& form) const {
    return (swap < 0 || (swap == 1) == form.swap) &&
           (encoded < 0 || (encoded == 1) == form.encoded);
  }
};

// "native byte order, plain", "swapped byte order, encoded", ...
std::string FormText(const CatalogForm& form);
// The options that force the form: "--native --plain", "--swap --encoded", ...
std::string FormOptions(const CatalogForm& form);

#endif
