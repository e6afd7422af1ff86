// RealText.h - the display text of REAL and LREAL values: 10 significant digits.
#ifndef KORUTIL_PARAM_REALTEXT_H
#define KORUTIL_PARAM_REALTEXT_H

#include <cstdint>

// The bytes `out` must offer to KorFormatRealText: every text with its terminator fits, and
// the bytes after the terminator may be used as scratch.
const unsigned kKorRealTextSize = 32;

// Writes the text of `value` into `out` (kKorRealTextSize bytes) and returns its length. Fixed form for decimal
// exponents -1 to 9 ("5.", "0.25", "1234567890"), else exponent form with a sign and at least
// three exponent digits ("1.e+010", "-1.25e-004"); the last digit rounded half up from the
// exact binary value; zeros at the end of the fraction removed, the point kept. Infinities
// give "inf" or "-inf", NaN gives "nan". The result is the same on every platform.
unsigned KorFormatRealText(double value, char* out);

// The 10 significant digits of |value| (1000000000 to 9999999999), the last rounded half up
// from the exact binary value, and the decimal exponent x of the first; 0 and x = -1 for a
// zero. `value` must be finite.
void KorRealTenDigits(double value, std::uint64_t& digits, int& x);

// The same from one multiplication with a bounded error: false, with `digits` and `x` left
// undefined, for the rare values the bound cannot decide and for infinities and NaN.
bool KorRealTenDigitsFast(double value, std::uint64_t& digits, int& x);

// The same through exact big-number arithmetic, for every finite value.
void KorRealTenDigitsExact(double value, std::uint64_t& digits, int& x);

// The high and low halves of the 128-bit product a * b from 32-bit pieces, for compilers
// without a 128-bit integer type (MinGW i686).
inline void KorMultiply64Portable(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                                  std::uint64_t& low) {
  const std::uint64_t aLow = static_cast<std::uint32_t>(a), aHigh = a >> 32;
  const std::uint64_t bLow = static_cast<std::uint32_t>(b), bHigh = b >> 32;
  const std::uint64_t ll = aLow * bLow, lh = aLow * bHigh, hl = aHigh * bLow, hh = aHigh * bHigh;
  // Below 2^34: three terms each below 2^32.
  const std::uint64_t middle = (ll >> 32) + static_cast<std::uint32_t>(lh) + static_cast<std::uint32_t>(hl);
  high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
  low = (middle << 32) | static_cast<std::uint32_t>(ll);
}

// The nearest single-precision number to `value`, as the processor rounds it; infinite beyond
// the single-precision range (the conversion itself would be undefined there).
float KorRoundToSingle(double value);

#endif
