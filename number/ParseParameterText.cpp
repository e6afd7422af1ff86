// ParseParameterText.cpp - the parameter text parser: decimal numbers and 2#, 8#, 16# forms.
//
// Decimal texts take a quick route without locale, copy or allocation: one pass gathers up to
// 19 significant digits and the decimal exponent, then the double comes from an exact
// floating-point operation when both operands are exact (mantissa <= 2^53, power of ten up
// to 10^22; only where double arithmetic is not carried out in wider registers), else from
// a 64x128-bit product with a table of powers of five (the Eisel-Lemire method), which is
// correctly rounded whenever it reports success. The few texts it cannot decide (products
// next to a rounding boundary, more than 19 digits whose cut changes the result) go through
// the C library's conversion, which defines the result for every text.
#include "number/ParseParameterText.h"

#include <cfloat>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "number/CharClass.h"
#include "number/PowersOfFive.h"
#include "number/ReadUnsigned32.h"
#include "number/WideMultiply.h"

namespace {

// The length of the decimal number at `p` (sign, digits, point, exponent), 0 when none.
std::size_t DecimalLength(const char* p) {
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (KorIsDigit(*p)) ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (KorIsDigit(*p)) ++p, digits = true;
  }
  if (!digits) return 0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (KorIsDigit(*q)) {
      while (KorIsDigit(*q)) ++q;
      p = q;
    }
  }
  return static_cast<std::size_t>(p - start);
}

// The C library's conversion of a clean decimal text. Only the decimal point depends on the
// locale, so it is put in. MinGW's own conversion is the correctly rounded one.
double ConvertDecimal(const char* number, std::size_t length) {
  const char* localePoint = std::localeconv()->decimal_point;
  const std::size_t pointLength = localePoint && *localePoint ? std::strlen(localePoint) : 1;
  const std::size_t size = length + pointLength + 1;
  char local[128];
  char* copy = size <= sizeof local ? local : static_cast<char*>(std::malloc(size));
  if (!copy) return 0;
  char* out = copy;
  for (std::size_t i = 0; i < length; ++i) {
    if (number[i] == '.' && localePoint && *localePoint) {
      std::memcpy(out, localePoint, pointLength);
      out += pointLength;
    } else {
      *out++ = number[i];
    }
  }
  *out = 0;
#if defined(__MINGW32__)
  const double value = __mingw_strtod(copy, 0);
#else
  const double value = std::strtod(copy, 0);
#endif
  if (copy != local) std::free(copy);
  return value;
}

// A decimal number as the quick routes see it: value = mantissa * 10^exponent, negated when
// `negative`. `mantissa` holds the first 19 significant digits; `truncated` says that a
// non-zero digit after them was dropped, so the value lies strictly between mantissa and
// mantissa + 1 (times the power of ten).
struct Decimal {
  std::uint64_t mantissa;
  std::int64_t exponent;
  bool negative;
  bool truncated;
};

const int kKeptDigits = 19;  // 10^19 - 1 < 2^64

// Scans the number at `p` (white space already skipped) by the same grammar as
// DecimalLength. Returns the end of the number, or `p` itself when there is none.
const char* ScanDecimal(const char* p, Decimal& d) {
  const char* const start = p;
  d.negative = false;
  if (*p == '+' || *p == '-') d.negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  std::int64_t exponent = 0;
  int kept = 0;
  bool truncated = false;
  const char* digits = p;
  while (*p == '0') ++p;  // leading zeros count for nothing
  for (; KorIsDigit(*p); ++p) {
    if (kept < kKeptDigits) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      ++kept;
    } else {
      ++exponent;
      if (*p != '0') truncated = true;
    }
  }
  bool any = p != digits;
  if (*p == '.') {
    const char* fraction = ++p;
    if (kept == 0) {
      while (*p == '0') ++p;
      exponent -= p - fraction;
    }
    for (; KorIsDigit(*p); ++p) {
      if (kept < kKeptDigits) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++kept;
        --exponent;
      } else if (*p != '0') {
        truncated = true;
      }
    }
    any = any || p != fraction;
  }
  if (!any) return start;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool negativeExponent = false;
    if (*q == '+' || *q == '-') negativeExponent = *q++ == '-';
    if (KorIsDigit(*q)) {
      // Beyond 10^9 the result is a zero or an infinity anyway; the cap keeps the sum small.
      std::int64_t value = 0;
      for (; KorIsDigit(*q); ++q)
        if (value < 1000000000) value = value * 10 + (*q - '0');
      exponent += negativeExponent ? -value : value;
      p = q;
    }
  }
  d.mantissa = mantissa;
  d.exponent = exponent;
  d.truncated = truncated;
  return p;
}

const std::uint64_t kInfinityBits = 0x7FF0000000000000ull;
const std::uint64_t kFractionMask = (1ull << 52) - 1;

// The bits of the double nearest to w * 10^q (w != 0), ties to even. False when the
// 128-bit approximation of 5^q cannot decide the rounding.
bool EiselLemire(std::uint64_t w, std::int64_t q, std::uint64_t& bits) {
  if (q < -342) {  // below 10^19 * 10^-343, under half the least subnormal
    bits = 0;
    return true;
  }
  if (q > 308) {
    bits = kInfinityBits;
    return true;
  }
  const int q32 = static_cast<int>(q);
  const int zeros = KorLeadingZeros64(w);
  w <<= zeros;
  const std::uint64_t* power = kKorPowersOfFive[q32 + 342];
  std::uint64_t high, low;
  KorMultiply64(w, power[0], high, low);
  // Only when the bits below the 55 that matter are all ones can the low half change them.
  if ((high & 0x1FF) == 0x1FF) {
    std::uint64_t secondHigh, secondLow;
    KorMultiply64(w, power[1], secondHigh, secondLow);
    low += secondHigh;
    if (secondHigh > low) ++high;
  }
  // Outside the exponents where 5^q is exact the approximation may sit just below a
  // boundary; leave that to the library.
  if (low == ~0ull && (q32 < -27 || q32 > 55)) return false;
  const int upper = static_cast<int>(high >> 63);
  std::uint64_t mantissa = high >> (upper + 9);  // 54 bits: one for rounding
  // floor(q * log2(10)) + 63, then the bias of the exponent field.
  int power2 = ((217706 * q32) >> 16) + 63 + upper - zeros + 1023;
  if (power2 <= 0) {  // subnormal, or zero
    if (-power2 + 1 >= 64) {
      bits = 0;
      return true;
    }
    mantissa >>= -power2 + 1;
    mantissa += mantissa & 1;
    mantissa >>= 1;
    // Rounding up may reach the least normal number, whose field is 1 (the bit at 52).
    power2 = mantissa < (1ull << 52) ? 0 : 1;
    bits = mantissa | (static_cast<std::uint64_t>(power2) << 52);
    return true;
  }
  // Exactly halfway (possible only for small q, where the product is exact): to even.
  if (low <= 1 && q32 >= -4 && q32 <= 23 && (mantissa & 3) == 1 &&
      (mantissa << (upper + 9)) == high)
    mantissa &= ~1ull;
  mantissa += mantissa & 1;
  mantissa >>= 1;
  if (mantissa >= (2ull << 52)) {
    mantissa = 1ull << 52;
    ++power2;
  }
  if (power2 >= 0x7FF) {
    bits = kInfinityBits;
    return true;
  }
  bits = (mantissa & kFractionMask) | (static_cast<std::uint64_t>(power2) << 52);
  return true;
}

double FromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

const std::uint64_t kExactLimit = 1ull << 53;

#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
// Double operations round once, to double: one multiplication or division of two exact
// operands is correctly rounded.
const double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool ExactOperation(const Decimal& d, double& value) {
  if (d.truncated || d.mantissa > kExactLimit) return false;
  const double m = static_cast<double>(d.mantissa);
  if (d.exponent >= 0 && d.exponent <= 22) {
    value = m * kExactPowers[d.exponent];
  } else if (d.exponent < 0 && d.exponent >= -22) {
    value = m / kExactPowers[-d.exponent];
  } else if (d.exponent > 22 && d.exponent <= 22 + 15) {
    // Move the surplus power into the mantissa while it stays exact: 123e30 = 123e8 * 1e22.
    std::uint64_t shifted = d.mantissa;
    for (std::int64_t e = d.exponent; e > 22; --e) {
      shifted *= 10;
      if (shifted > kExactLimit) return false;
    }
    value = static_cast<double>(shifted) * kExactPowers[22];
  } else {
    return false;
  }
  return true;
}
#else
// Wider registers (x87) would round twice; only results that need no rounding are taken.
bool ExactOperation(const Decimal& d, double& value) {
  if (d.truncated || d.exponent < 0 || d.exponent > 15 || d.mantissa > kExactLimit) return false;
  std::uint64_t whole = d.mantissa;
  for (std::int64_t e = 0; e < d.exponent; ++e) {
    whole *= 10;
    if (whole > kExactLimit) return false;
  }
  value = static_cast<double>(whole);
  return true;
}
#endif

// The quick routes for a scanned number; false sends it to the library's conversion.
bool QuickDecimal(const Decimal& d, double& value) {
  if (d.mantissa == 0) {  // "0", "-0.000e5": a zero of the text's sign
    value = d.negative ? -0.0 : 0.0;
    return true;
  }
  if (ExactOperation(d, value)) {
    if (d.negative) value = -value;
    return true;
  }
  std::uint64_t bits;
  if (!EiselLemire(d.mantissa, d.exponent, bits)) return false;
  if (d.truncated) {
    // The value lies between the two neighbours; one answer for both settles it.
    std::uint64_t above;
    if (!EiselLemire(d.mantissa + 1, d.exponent, above) || above != bits) return false;
  }
  if (d.negative) bits |= 1ull << 63;
  value = FromBits(bits);
  return true;
}

// A text with "#": the base before it, then the digits of that base after it.
double BasedNumber(const char* text, const char* hash) {
  const std::uint32_t base = KorReadUnsigned32(text, hash, 10);
  if (base != 2 && base != 8 && base != 16) return 0;
  const char* digits = hash + 1;
  return static_cast<double>(KorReadUnsigned32(digits, digits + std::strlen(digits), base));
}

}  // namespace

const KorDigitWords kKorDigitWords = {
    0x3030303030303030ull, 0x7676767676767676ull,    0x8080808080808080ull,
    0x000000FF000000FFull, 100 + (1000000ull << 32), 1 + (10000ull << 32),
};

double ParseParameterText(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (KorIsSpace(*p)) ++p;
  Decimal d;
  const char* end = ScanDecimal(p, d);
  // Nothing before `end` can be a "#"; a text read to its end needs no further look.
  if (*end) {
    const char* hash = std::strchr(end, '#');
    if (hash) return BasedNumber(text, hash);
  }
  if (end == p) return 0;
  double value;
  if (QuickDecimal(d, value)) return value;
  return ConvertDecimal(p, static_cast<std::size_t>(end - p));
}

double ParseParameterTextByLibrary(const char* text) {
  if (!text) return 0;
  const char* hash = std::strchr(text, '#');
  if (hash) return BasedNumber(text, hash);
  while (KorIsSpace(*text)) ++text;
  const std::size_t length = DecimalLength(text);
  return length ? ConvertDecimal(text, length) : 0;
}
