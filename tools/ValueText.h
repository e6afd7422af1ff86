// ValueText.h - strict value texts: which texts a parameter accepts, and what it stores.
//
// The library's SetValue reads any text (a text without a number is 0, a number outside
// the range is limited). An edit made by a person or a script accepts a text only when it
// is wholly a value of the parameter's type; the value is then still stored through the
// parameter's own SetValue, so what is stored is exactly what the library stores.
#ifndef KORUTIL_TOOLS_VALUETEXT_H
#define KORUTIL_TOOLS_VALUETEXT_H

#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <string>

// An accepted value text, ready to be stored.
struct ValueEdit {
  std::string libraryText;  // the text to hand to the parameter's SetValue
  std::string limited;      // when --clamp limited the value: why, e.g. "99999 is above 0..3000"
};

// Checks `text` (bytes of the catalogue's code page) against the type of `parameter`:
//   whole-number types: decimal with an optional sign, or 2#, 8#, 16# and digits;
//   REAL and LREAL and their subranges: a decimal real number with optional exponent;
//   BOOL: True or False in any letter case, or 1 or 0;
//   TIME: milliseconds with an optional "ms", or T#1s, T#1m30s, TIME#250ms, T#1.5s
//         (units d, h, m, s, ms, largest first);
//   ENUM: an entry's text, letter case ignored;   DEVICETABLE: a device index;
//   STRING: any text.
// A value outside the type's range or the subrange's bounds is refused, unless `clamp`,
// which limits it as the library does and says so in edit->limited. False with a one-line
// *error saying what the type accepts.
bool PrepareValue(Parameter& parameter, const std::string& text, bool clamp, ValueEdit* edit,
                  std::string* error);

// What a type accepts, for messages and help: "a whole number -128..127 (SINT)".
std::string AcceptedValues(Parameter& parameter);

#endif
