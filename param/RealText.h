// RealText.h - the display text of REAL and LREAL values: 10 significant digits.
#ifndef KORUTIL_PARAM_REALTEXT_H
#define KORUTIL_PARAM_REALTEXT_H

// Room for every text KorFormatRealText writes, terminator included.
const unsigned kKorRealTextSize = 32;

// Writes the text of `value` into `out` and returns its length. Fixed form for decimal
// exponents -1 to 9 ("5.", "0.25", "1234567890"), else exponent form with a sign and at least
// three exponent digits ("1.e+010", "-1.25e-004"); the last digit rounded half up from the
// exact binary value; zeros at the end of the fraction removed, the point kept. Infinities
// give "inf" or "-inf", NaN gives "nan". The result is the same on every platform.
unsigned KorFormatRealText(double value, char* out);

// The nearest single-precision number to `value`, as the processor rounds it; infinite beyond
// the single-precision range (the conversion itself would be undefined there).
float KorRoundToSingle(double value);

#endif
