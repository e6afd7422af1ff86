// RealText.h - the display text of REAL and LREAL values: 10 significant digits.
#ifndef KORUTIL_NUMBER_REALTEXT_H
#define KORUTIL_NUMBER_REALTEXT_H

#include <cstdint>

// The bytes `out` must offer to KorFormatRealText: every text with its terminator fits, and
// the bytes after the terminator may be used as scratch.
const unsigned kKorRealTextSize = 32;

// Writes the text of `value` into `out` (kKorRealTextSize bytes) and returns its length. Fixed form
// for decimal exponents -1 to 9 ("5.", "0.25", "1234567890"), else exponent form with a sign and at
// least three exponent digits ("1.e+010", "-1.25e-004"); the last digit rounded half up from the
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

// The nearest single-precision number to `value`, as the processor rounds it; infinite beyond
// the single-precision range (the conversion itself would be undefined there).
float KorRoundToSingle(double value);

#endif
