// ParseParameterText.h - the number that a parameter's value text denotes.
#ifndef KORUTIL_NUMBER_PARSEPARAMETERTEXT_H
#define KORUTIL_NUMBER_PARSEPARAMETERTEXT_H

#include <cstdint>

#include "number/CharClass.h"

// Without "#": a decimal number after optional white space and sign, with an optional point
// and exponent; reading stops at the first character that does not fit, and a text without
// a number (or a null text) gives 0. With "#": "2#", "8#" or "16#" (the base in decimal)
// before the digits of that base, read as an unsigned 32-bit number (beyond 4294967295 it
// stays 4294967295, a "-" negates it modulo 2^32); any other base gives 0. "." is the
// decimal point whatever the locale. Every text gives a number; never NaN. Decimal numbers
// are correctly rounded (ties to even), overflow gives an infinity and underflow a zero or
// subnormal, as the C library's strtod does. No allocation and no locale in common cases.
double ParseParameterText(const char* text);

// The same result as ParseParameterText for every text, always through the C library's
// conversion of a copy of the number. The fallback for the rare decimal texts that the quick
// routes cannot decide, and the reference that the tests hold the quick routes to.
double ParseParameterTextByLibrary(const char* text);

// The quick route for the commonest value text of an integer parameter: optional white space,
// an optional sign and 1 to 18 decimal digits that end the text. True with the number for
// such a text; false for every other text, which ParseParameterText then reads. Where it is
// true, the number is what ParseParameterText gives before rounding to double, so limiting it
// to any 32-bit range gives the same result as limiting the double.
inline bool ParseParameterInteger(const char* text, std::int64_t& value) {
  if (!text) return false;
  const char* p = text;
  while (KorIsSpace(*p)) ++p;
  const bool negative = *p == '-';
  p += (*p == '-') | (*p == '+');
  const char* const digits = p;
  std::uint64_t magnitude = 0;  // may wrap on long texts, which are turned down below
  for (;;) {  // two digits a step where it can; p[1] is readable once p[0] is a digit
    const unsigned first = static_cast<unsigned char>(p[0]) - unsigned('0');
    if (first > 9) break;
    const unsigned second = static_cast<unsigned char>(p[1]) - unsigned('0');
    if (second > 9) {
      magnitude = magnitude * 10 + first;
      ++p;
      break;
    }
    magnitude = magnitude * 100 + first * 10 + second;
    p += 2;
  }
  const long count = p - digits;
  if (*p || count == 0 || count > 18) return false;
  value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

#endif
