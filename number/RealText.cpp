// RealText.cpp - the 10 decimal digits of a double for the display text, fast and exact.
//
// The C library cannot be used here: runtimes differ in their exponent digits and in how
// they round exact ties. The digits come from one 64 x 128-bit product with a power of ten
// whose error is bounded (see KorRealTenDigitsFast); the few values the bound cannot decide
// are computed exactly with a small big-integer type.
#include "number/RealText.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "number/PowersOfTen.h"
#include "number/WideMultiply.h"

namespace {

// An unsigned big integer, little-endian 32-bit limbs. 48 limbs hold 1536 bits, enough for
// 2^1074 times 10^343, the largest operand a double needs here.
class BigNum {
public:
  explicit BigNum(std::uint64_t value = 0) : m_used(0) {
    while (value) {
      m_limb[m_used++] = static_cast<std::uint32_t>(value);
      value >>= 32;
    }
  }

  void MulSmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < m_used; ++i) {
      const std::uint64_t product = static_cast<std::uint64_t>(m_limb[i]) * factor + carry;
      m_limb[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry) m_limb[m_used++] = static_cast<std::uint32_t>(carry);
  }

  void MulPow10(int exponent) {
    for (; exponent >= 9; exponent -= 9) MulSmall(1000000000u);
    std::uint32_t rest = 1;
    while (exponent-- > 0) rest *= 10;
    MulSmall(rest);
  }

  void ShiftLeft(int bits) {
    if (!m_used || !bits) return;
    const int limbs = bits / 32;
    const int shift = bits % 32;
    // From the top down, so that every source limb is read before it is overwritten.
    m_limb[m_used + limbs] = 0;
    for (int i = m_used - 1; i >= 0; --i) {
      const std::uint64_t v = static_cast<std::uint64_t>(m_limb[i]) << shift;
      m_limb[i + limbs + 1] |= static_cast<std::uint32_t>(v >> 32);
      m_limb[i + limbs] = static_cast<std::uint32_t>(v);
    }
    for (int i = 0; i < limbs; ++i) m_limb[i] = 0;
    m_used += limbs + 1;
    Trim();
  }

  void ShiftRightOne() {
    for (int i = 0; i < m_used; ++i)
      m_limb[i] = (m_limb[i] >> 1) | (i + 1 < m_used ? m_limb[i + 1] << 31 : 0);
    Trim();
  }

  int Compare(const BigNum& other) const {
    if (m_used != other.m_used) return m_used < other.m_used ? -1 : 1;
    for (int i = m_used - 1; i >= 0; --i)
      if (m_limb[i] != other.m_limb[i]) return m_limb[i] < other.m_limb[i] ? -1 : 1;
    return 0;
  }

  void Subtract(const BigNum& other) {  // requires *this >= other
    std::int64_t borrow = 0;
    for (int i = 0; i < m_used && (borrow || i < other.m_used); ++i) {
      std::int64_t d = static_cast<std::int64_t>(m_limb[i]) - borrow -
                       (i < other.m_used ? static_cast<std::int64_t>(other.m_limb[i]) : 0);
      borrow = d < 0;
      if (d < 0) d += static_cast<std::int64_t>(1) << 32;
      m_limb[i] = static_cast<std::uint32_t>(d);
    }
    Trim();
  }

  // Quotient of *this / divisor when it is below 2^41; *this becomes the remainder.
  std::uint64_t DivideSmallQuotient(const BigNum& divisor) {
    std::uint64_t quotient = 0;
    BigNum shifted = divisor;
    shifted.ShiftLeft(40);
    for (int bit = 40; bit >= 0; --bit, shifted.ShiftRightOne()) {
      if (Compare(shifted) >= 0) {
        Subtract(shifted);
        quotient |= static_cast<std::uint64_t>(1) << bit;
      }
    }
    return quotient;
  }

private:
  static const int kLimbs = 48;

  void Trim() {
    while (m_used > 0 && !m_limb[m_used - 1]) --m_used;
  }

  std::uint32_t m_limb[kLimbs];
  int m_used;
};

const std::uint64_t kTenPow9 = 1000000000u;
const std::uint64_t kTenPow10 = 10000000000u;

// |value| = mantissa * 2^exponent exactly, mantissa below 2^53.
void Decompose(double value, std::uint64_t& mantissa, int& exponent) {
  int binaryExponent;
  const double fraction = std::frexp(std::fabs(value), &binaryExponent);  // in [0.5, 1)
  mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent = binaryExponent - 53;
}

// floor(|value| * 10^(9 - x)) for a finite non-zero value; `remainder` and `divisor` keep
// the rest for rounding.
std::uint64_t ScaledDigits(std::uint64_t mantissa, int binaryExponent, int x, BigNum& remainder,
                           BigNum& divisor) {
  remainder = BigNum(mantissa);
  divisor = BigNum(1);
  if (binaryExponent >= 0)
    remainder.ShiftLeft(binaryExponent);
  else
    divisor.ShiftLeft(-binaryExponent);
  if (x <= 9)
    remainder.MulPow10(9 - x);
  else
    divisor.MulPow10(x - 9);
  return remainder.DivideSmallQuotient(divisor);
}

// floor(e * log10(2)) for e from -1100 to 1100 (checked against exact arithmetic), the
// multiplier being 2^18 * log10(2) cut off; binary exponents here lie in -1074 to 1023.
inline int FloorLog10Pow2(int e) { return (e * 78913) >> 18; }

// 5^0 to 5^22: every power of five below 2^53.
const std::uint64_t kPow5[23] = {1u,
                                 5u,
                                 25u,
                                 125u,
                                 625u,
                                 3125u,
                                 15625u,
                                 78125u,
                                 390625u,
                                 1953125u,
                                 9765625u,
                                 48828125u,
                                 244140625u,
                                 1220703125u,
                                 6103515625u,
                                 30517578125u,
                                 152587890625u,
                                 762939453125u,
                                 3814697265625u,
                                 19073486328125u,
                                 95367431640625u,
                                 476837158203125u,
                                 2384185791015625u};

// Whether mantissa * 2^exponent (mantissa non-zero, below 2^53) is a whole multiple of 10^n.
bool IsMultipleOfPow10(std::uint64_t mantissa, int exponent, int n) {
  if (n > 22) return false;  // 5^n > 2^53 > mantissa
  return KorTrailingZeros64(mantissa) + exponent >= n && mantissa % kPow5[n] == 0;
}

// Two digits at a time.
const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void PutPair(char* out, std::uint32_t pair) {
  out[0] = kDigitPairs[2 * pair];
  out[1] = kDigitPairs[2 * pair + 1];
}

// The 10 digits of `number` (below 10^10) with leading zeros.
void PutTenDigits(char* out, std::uint64_t number) {
  const std::uint32_t high = static_cast<std::uint32_t>(number / 100000000u);  // 0 to 99
  const std::uint32_t low =
      static_cast<std::uint32_t>(number - static_cast<std::uint64_t>(high) * 100000000u);
  PutPair(out, high);
  const std::uint32_t upper = low / 10000u, lower = low % 10000u;
  PutPair(out + 2, upper / 100u);
  PutPair(out + 4, upper % 100u);
  PutPair(out + 6, lower / 100u);
  PutPair(out + 8, lower % 100u);
}

// How many of the 10 digits remain when the zeros at their end are dropped: 0 to 10.
int SignificantDigits(const char* digit) {
  std::uint64_t tail;  // digits 2 to 9, each '0' becoming a zero byte
  std::memcpy(&tail, digit + 2, sizeof tail);
  tail ^= 0x3030303030303030ull;
  if (tail) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return 10 - KorTrailingZeros64(tail) / 8;
#else
    return 3 + (63 - KorLeadingZeros64(tail)) / 8;
#endif
  }
  if (digit[1] != '0') return 2;
  return digit[0] != '0' ? 1 : 0;
}

}  // namespace

// Let |value| = m * 2^e (m below 2^53) and, normalised, M * 2^E with 2^63 <= M < 2^64. The
// decimal exponent x of the first digit is x0 = floor(log10(2) * (E + 63)) or x0 + 1. With
// k = 9 - x0, T = |value| * 10^k lies in [10^9, 10^11). The table gives 10^k = (P + d) * 2^p,
// 2^127 <= P < 2^128, 0 <= d < 1 (d = 0 for k from 0 to 55). So, with S = -(E + p):
//   T * 2^S = M * (P + d) lies in [Z, Z + M) where Z = M * P, a 192-bit product,
// and Z + M < Z + 2^64. S lies in [154, 162], so floor(T) is Z's top bits and its fraction the
// S bits below. Dropping Z's lowest 64-bit word, the scaled fraction F (the S - 64 bits above
// it) bounds T's fraction f as F * 2^64 <= f * 2^S < (F + 2) * 2^64. So:
// - floor(T) = Z >> S unless F is the largest (f could reach 1); T is then either just below
//   an integer or exactly one, which happens only for k < 0 when 10^-k divides m * 2^e;
// - f >= 1/2 when F >= 2^(S-65) (half), f < 1/2 when F <= half - 2; F = half - 1 is undecided
//   unless T is exactly a half, which again needs k < 0 and 10^-k dividing m * 2^(e+1).
// With d = 0 the product is exact and nothing is undecided. When x = x0 + 1 (T >= 10^10) the
// rounding digit is floor(T)'s last, so only the floor must be certain.
bool KorRealTenDigitsFast(double value, std::uint64_t& digits, int& x) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int field = static_cast<int>(bits >> 52) & 0x7FF;
  std::uint64_t mantissa = bits & ((static_cast<std::uint64_t>(1) << 52) - 1);
  int exponent;
  if (field == 0x7FF) return false;  // infinite or NaN: not a number of digits
  if (field) {
    mantissa |= static_cast<std::uint64_t>(1) << 52;
    exponent = field - 1075;
  } else if (mantissa) {
    exponent = -1074;
  } else {
    digits = 0;
    x = -1;
    return true;
  }
  const int lead = KorLeadingZeros64(mantissa);
  const std::uint64_t normal = mantissa << lead;
  const int x0 = FloorLog10Pow2(exponent - lead + 63);
  const int k = 9 - x0;
  if (k < kKorPow10Lowest || k > kKorPow10Highest) return false;
  const KorPow10& power = kKorPow10[k - kKorPow10Lowest];
  const int shift = -(exponent - lead + power.exponent) - 128;  // S - 128
  if (shift < 2 || shift > 62) return false;

  std::uint64_t lowHigh, lowLow, highHigh, highLow;
  KorMultiply64(normal, power.lo, lowHigh, lowLow);
  KorMultiply64(normal, power.hi, highHigh, highLow);
  const std::uint64_t middle = highLow + lowHigh;
  const std::uint64_t top = highHigh + (middle < lowHigh ? 1 : 0);

  const std::uint64_t mask = (static_cast<std::uint64_t>(1) << shift) - 1;
  const std::uint64_t half = static_cast<std::uint64_t>(1) << (shift - 1);
  const std::uint64_t all = ~static_cast<std::uint64_t>(0);
  const bool exact = k >= kKorPow10LowestExact && k <= kKorPow10HighestExact;
  std::uint64_t floorT = top >> shift;
  std::uint64_t fraction = top & mask;  // F's high bits; `middle` holds its low 64
  if (!exact && fraction == mask && middle == all) {
    if (k >= 0 || !IsMultipleOfPow10(mantissa, exponent, -k)) return false;
    ++floorT;  // T is that integer exactly
    fraction = 0;
  }

  bool up;
  if (floorT >= kTenPow10) {
    x = x0 + 1;
    up = floorT % 10 >= 5;
    floorT /= 10;
  } else {
    if (floorT < kTenPow9) return false;  // cannot happen; never trust a wrong guess
    x = x0;
    if (fraction >= half) {
      up = true;
    } else if (!exact && fraction == half - 1 && middle == all) {
      if (k >= 0 || !IsMultipleOfPow10(mantissa, exponent + 1, -k)) return false;
      up = true;  // an exact tie
    } else {
      up = false;
    }
  }
  digits = floorT + (up ? 1 : 0);
  if (digits == kTenPow10) {
    digits = kTenPow9;
    ++x;
  }
  return true;
}

void KorRealTenDigitsExact(double value, std::uint64_t& digits, int& x) {
  if (value == 0) {
    digits = 0;
    x = -1;
    return;
  }
  std::uint64_t mantissa;
  int binaryExponent;
  Decompose(value, mantissa, binaryExponent);
  x = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  BigNum remainder, divisor;
  for (;;) {
    digits = ScaledDigits(mantissa, binaryExponent, x, remainder, divisor);
    if (digits < kTenPow9)
      --x;
    else if (digits >= kTenPow10)
      ++x;
    else
      break;
  }
  remainder.ShiftLeft(1);
  if (remainder.Compare(divisor) >= 0) ++digits;  // half up
  if (digits == kTenPow10) {
    digits = kTenPow9;
    ++x;
  }
}

void KorRealTenDigits(double value, std::uint64_t& digits, int& x) {
  if (!KorRealTenDigitsFast(value, digits, x)) KorRealTenDigitsExact(value, digits, x);
}

unsigned KorFormatRealText(double value, char* out) {
  char* p = out;
  if (std::isnan(value)) {
    std::memcpy(out, "nan", 4);
    return 3;
  }
  if (value < 0) *p++ = '-';
  if (std::isinf(value)) {
    std::memcpy(p, "inf", 4);
    return static_cast<unsigned>(p - out) + 3;
  }

  std::uint64_t number;
  int x;
  KorRealTenDigits(value, number, x);
  // The digits, then room for the fixed-width copies below to read past them.
  char digit[24];
  PutTenDigits(digit, number);
  std::memset(digit + 10, '0', 14);
  const int significant = SignificantDigits(digit);

  // Each form is written with fixed-width copies and then cut to its length, which drops
  // the zeros at the end of the fraction but never the point.
  if (x < -1 || x > 9) {
    p[0] = digit[0];
    p[1] = '.';
    std::memcpy(p + 2, digit + 1, 9);
    p += significant + 1;
    const int magnitude = x < 0 ? -x : x;
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    if (magnitude >= 1000) *p++ = static_cast<char>('0' + magnitude / 1000);
    *p++ = static_cast<char>('0' + magnitude / 100 % 10);
    PutPair(p, static_cast<std::uint32_t>(magnitude % 100));
    p += 2;
  } else if (x < 0) {  // 0.dddddddddd
    p[0] = '0';
    p[1] = '.';
    std::memcpy(p + 2, digit, 10);
    p += 2 + significant;
  } else if (x == 9) {  // ten integer digits, no point
    std::memcpy(p, digit, 10);
    p += 10;
  } else {  // x + 1 integer digits, the point, 9 - x fraction digits
    std::memcpy(p, digit, 10);
    std::memcpy(p + x + 2, digit + x + 1, 10);
    p[x + 1] = '.';
    p += x + 2 + (significant > x + 1 ? significant - x - 1 : 0);
  }
  *p = 0;
  return static_cast<unsigned>(p - out);
}

float KorRoundToSingle(double value) {
  const double limit = 3.4028235677973366e38;  // halfway between the largest single and 2^128
  if (value >= limit) return HUGE_VALF;
  if (value <= -limit) return -HUGE_VALF;
  return static_cast<float>(value);
}
