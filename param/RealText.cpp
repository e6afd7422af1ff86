// RealText.cpp - exact decimal digits of a double for the 10-digit display text.
//
// The C library cannot be used here: runtimes differ in their exponent digits and in how
// they round exact ties. The digits are computed exactly with a small big-integer type.
#include "param/RealText.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

// The 10 significant digits of |value| rounded half up, and the decimal exponent of the
// first one.
void TenDigits(double value, std::uint64_t& digits, int& x) {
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

}  // namespace

unsigned KorFormatRealText(double value, char* out) {
  char* p = out;
  if (std::isnan(value)) {
    std::strcpy(out, "nan");
    return 3;
  }
  if (value < 0) *p++ = '-';
  if (std::isinf(value)) {
    std::strcpy(p, "inf");
    return static_cast<unsigned>(p - out) + 3;
  }

  std::uint64_t number;
  int x;
  TenDigits(value, number, x);
  char digit[10];
  for (int i = 9; i >= 0; --i, number /= 10) digit[i] = static_cast<char>('0' + number % 10);

  char* pointAt = 0;
  if (x < -1 || x > 9) {
    *p++ = digit[0];
    pointAt = p;
    *p++ = '.';
    for (int i = 1; i < 10; ++i) *p++ = digit[i];
  } else {
    int next = 0;
    if (x < 0)
      *p++ = '0';
    else
      while (next <= x) *p++ = digit[next++];
    if (9 - x > 0) {
      pointAt = p;
      *p++ = '.';
      while (next < 10) *p++ = digit[next++];
    }
  }
  if (pointAt)
    while (p[-1] == '0') --p;  // stops at the point at the latest
  if (x < -1 || x > 9) {
    const int magnitude = x < 0 ? -x : x;
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    if (magnitude >= 1000) *p++ = static_cast<char>('0' + magnitude / 1000);
    *p++ = static_cast<char>('0' + magnitude / 100 % 10);
    *p++ = static_cast<char>('0' + magnitude / 10 % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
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
