// ParseParameterText.h - the number that a parameter's value text denotes.
#ifndef KORUTIL_NUMBER_PARSEPARAMETERTEXT_H
#define KORUTIL_NUMBER_PARSEPARAMETERTEXT_H

#include <cstdint>

#include "number/CharClass.h"
#include "number/TextWord.h"
#include "number/WideMultiply.h"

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

// The word constants of the integer route (ParseParameterText.cpp), held in memory so that its
// instructions take them as operands instead of building each in a register first.
struct KorDigitWords {
  std::uint64_t zeros;     // "0" in every byte
  std::uint64_t overNine;  // added to digit values: a byte above 9 reaches its high bit
  std::uint64_t high;      // the high bit of every byte
  std::uint64_t pairs;     // the bytes 0 and 4
  std::uint64_t hundreds;  // 100 + 1000000 * 2^32: pairs 0 and 2 to their place in eight
  std::uint64_t ones;      // 1 + 10000 * 2^32: pairs 1 and 3 to their place in eight
};
extern const KorDigitWords kKorDigitWords;

// The number of eight digit values (0 to 9, one a byte, the most significant in the lowest
// byte): pairs, then the eight from the four pairs in two multiplications.
inline std::uint32_t KorEightDigitsValue(std::uint64_t digits) {
  const KorDigitWords& k = kKorDigitWords;
  digits = digits * 10 + (digits >> 8);  // every even byte: two digits, at most 99
  return static_cast<std::uint32_t>(
      ((digits & k.pairs) * k.hundreds + ((digits >> 16) & k.pairs) * k.ones) >> 32);
}

// Adds the decimal digits at `p` to `magnitude` (times ten for each), two a step where it
// can, and returns the first byte after them. p[1] is read only once p[0] is a digit. The sum
// wraps on long runs of digits; callers turn those down by their length.
inline const char* KorAddDigits(const char* p, std::uint64_t& magnitude) {
  for (;;) {
    const unsigned first = static_cast<unsigned char>(p[0]) - unsigned('0');
    if (first > 9) return p;
    const unsigned second = static_cast<unsigned char>(p[1]) - unsigned('0');
    if (second > 9) {
      magnitude = magnitude * 10 + first;
      return p + 1;
    }
    magnitude = magnitude * 100 + first * 10 + second;
    p += 2;
  }
}

// The quick route for the commonest value text of an integer parameter: an optional sign and
// 1 to 18 decimal digits that end the text, nothing before the sign. Gives 1 with the number
// when it has at most 7 digits (so |value| < 10^7), 2 with the number for 8 to 18 digits, and
// 0 for every other text. Also 0 for a null text and for one whose first 9 bytes do not lie
// in one page (or that starts a page): ParseParameterInteger then looks at it byte by byte.
//
// The first 7 digits are found and converted a word at a time, which may read up to 8 bytes
// past the terminator; digits beyond them are read a pair at a time.
KOR_READS_PAST_TERMINATOR inline int ParseParameterIntegerQuick(const char* text,
                                                                std::int64_t& value) {
  // A word at text + 1 is read: its last byte, the 9th, must be in the page. A null text
  // wraps to the page's end and is turned away with it.
  const std::uintptr_t kBytes = 9;
  if (((reinterpret_cast<std::uintptr_t>(text) - 1) & (kKorPageBytes - 1)) >
      kKorPageBytes - kBytes - 1)
    return 0;
  const KorDigitWords& k = kKorDigitWords;
  const std::uint64_t atText = KorTextWord(text), afterSign = KorTextWord(text + 1);
  const unsigned char lead = static_cast<unsigned char>(atText);
  const bool negative = lead == '-';
  const bool sign = negative || lead == '+';
  const char* const digits = text + sign;
  // Digit values; the first byte that is not a digit, and none below it, is above 9 here:
  // no borrow comes from below it, and adding overNine carries out only of such a byte.
  const std::uint64_t values = (sign ? afterSign : atText) - k.zeros;
  const std::uint64_t stops = ((values + k.overNine) | values) & k.high;
  std::uint64_t magnitude;
  int result;
  if (stops) {  // 0 to 7 digits: moved to the top bytes, the bytes below read as leading zeros
    const unsigned bit = static_cast<unsigned>(KorTrailingZeros64(stops));  // 8 * count + 7
    if (bit == 7 || digits[bit >> 3] != 0) return 0;
    magnitude = KorEightDigitsValue(values << (71 - bit));
    result = 1;
  } else {  // 8 digits, then the rest a pair at a time
    magnitude = KorEightDigitsValue(values);
    const char* const p = KorAddDigits(digits + 8, magnitude);
    if (*p || p - digits > 18) return 0;  // a sum of more digits may have wrapped
    result = 2;
  }
  value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return result;
}

// The route for an integer parameter's value text: optional white space, an optional sign
// and 1 to 18 decimal digits that end the text. True with the number for such a text; false
// for every other text, which ParseParameterText then reads. Where it is true, the number is
// what ParseParameterText gives before rounding to double, so limiting it to any 32-bit range
// gives the same result as limiting the double.
inline bool ParseParameterInteger(const char* text, std::int64_t& value) {
  if (ParseParameterIntegerQuick(text, value)) return true;
  if (!text) return false;
  const char* p = text;
  while (KorIsSpace(*p)) ++p;
  const bool negative = *p == '-';
  p += (*p == '-') | (*p == '+');
  const char* const digits = p;
  std::uint64_t magnitude = 0;  // may wrap on long texts, which are turned down below
  p = KorAddDigits(p, magnitude);
  const long count = p - digits;
  if (*p || count == 0 || count > 18) return false;
  value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

#endif
