// RealTextTest.cpp - the 10-digit real-number text and the 128-bit product behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "number/RealText.h"
#include "number/WideMultiply.h"

namespace {

std::string RealText(double value) {
  char text[kKorRealTextSize];
  const unsigned length = KorFormatRealText(value, text);
  EXPECT_EQ(std::strlen(text), length);
  return text;
}

TEST(NumberRealText, Examples) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {5, "5."},
      {0, "0."},
      {-0.0, "0."},
      {0.25, "0.25"},
      {100, "100."},
      {1234567890, "1234567890"},
      {1e9, "1000000000"},
      {1e10, "1.e+010"},
      {12345678901.0, "1.23456789e+010"},
      {0.05, "5.e-002"},
      {-0.000125, "-1.25e-004"},
      {static_cast<double>(0.1f), "0.1000000015"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {1.0 / 3, "0.3333333333"},
      {2.0 / 3, "0.6666666667"},
      {-2.0 / 3, "-0.6666666667"},
      // Exact ties round half up (away from zero), where printf would round to even.
      {12345678905.0, "1.234567891e+010"},
      {-12345678905.0, "-1.234567891e+010"},
      {1234567890.5, "1234567891"},
      {1234567889.5, "1234567890"},
      // Rounding that carries into a new leading digit moves the form's exponent.
      {99.99999999999, "100."},
      {9999999999.5, "1.e+010"},
      {0.099999999999, "0.1"},
      {0.0999999999, "9.99999999e-002"},
      {1e100, "1.e+100"},
      {1e-300, "1.e-300"},
      {std::numeric_limits<double>::max(), "1.797693135e+308"},
      {std::numeric_limits<double>::denorm_min(), "4.940656458e-324"},
      {-std::numeric_limits<double>::min(), "-2.225073859e-308"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, RealText(c.value));
  }
}

// A fixed pseudo-random spread over every binary exponent; its texts hashed together. The
// hash is the same on every platform, so a run under Wine proves the texts equal to those of
// the native run, which the test below checks digit for digit against exact expansions.
double SpreadValue(std::uint64_t& state, int i) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  std::uint64_t bits = state >> 1;                // positive; the sign is set below
  if (i % 3 == 0) bits &= 0xFFFFFFFF00000000ull;  // short mantissas make exact ties likely
  double value;
  std::memcpy(&value, &bits, sizeof value);
  if (!std::isfinite(value)) value = static_cast<double>(i);
  if (i % 2) value = -value;
  if (i % 5 == 0 && std::fabs(value) < 3e38) value = static_cast<double>(static_cast<float>(value));
  return value;
}

TEST(NumberRealText, SameTextsOnEveryPlatform) {
  std::uint64_t state = 12345, hash = 14695981039346656037ull;
  for (int i = 0; i < 20000; ++i) {
    const std::string text = RealText(SpreadValue(state, i));
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    hash = (hash ^ 0xFFu) * 1099511628211ull;
  }
  EXPECT_EQ(0xd114aa1883faac89ull, hash) << std::hex << hash;
}

#if defined(__GLIBC__)
// glibc prints the exact decimal expansion of a double for any precision; rounding it half
// up by hand gives the expected text independently of the library's own big numbers.
std::string ExpectedFromExactDigits(double value) {
  if (value == 0) return "0.";
  static char exact[1200];
  std::snprintf(exact, sizeof exact, "%.1100e", std::fabs(value));
  std::string digits;
  const char* p = exact;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int x = std::atoi(p + 1);
  std::string ten = digits.substr(0, 10);
  if (digits[10] >= '5') {
    int i = 9;
    while (i >= 0 && ten[i] == '9') ten[i--] = '0';
    if (i < 0) {
      ten = "1000000000";
      ++x;
    } else {
      ++ten[i];
    }
  }
  std::string text = value < 0 ? "-" : "";
  if (x < -1 || x > 9) {
    std::string mantissa = ten.substr(0, 1) + "." + ten.substr(1);
    while (mantissa.back() == '0') mantissa.pop_back();
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%03d", x < 0 ? '-' : '+', std::abs(x));
    return text + mantissa + exponent;
  }
  std::string fixed =
      x < 0 ? "0." + ten : ten.substr(0, x + 1) + (x < 9 ? "." + ten.substr(x + 1) : "");
  if (fixed.find('.') != std::string::npos)
    while (fixed.back() == '0') fixed.pop_back();
  return text + fixed;
}

TEST(NumberRealText, MatchesExactExpansion) {
  std::uint64_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    const double value = SpreadValue(state, i);
    ASSERT_EQ(ExpectedFromExactDigits(value), RealText(value)) << i;
  }
}
#endif

// The one-multiplication route against the exact big-number route, value by value.
class NumberRealDigits : public ::testing::Test {
protected:
  // Checks `value` and returns whether the fast route decided it.
  bool Agrees(double value) {
    std::uint64_t exactDigits = 0, fastDigits = 0, digits = 0;
    int exactX = 0, fastX = 0, x = 0;
    KorRealTenDigitsExact(value, exactDigits, exactX);
    KorRealTenDigits(value, digits, x);
    EXPECT_EQ(exactDigits, digits) << value;
    EXPECT_EQ(exactX, x) << value;
    if (!KorRealTenDigitsFast(value, fastDigits, fastX)) return false;
    EXPECT_EQ(exactDigits, fastDigits) << std::hexfloat << value;
    EXPECT_EQ(exactX, fastX) << std::hexfloat << value;
    return true;
  }

  std::uint64_t Next() {
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    return m_state ^ (m_state >> 29);
  }

  static double FromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  std::uint64_t m_state = 42;
};

TEST_F(NumberRealDigits, FastRouteDecidesEveryBinaryExponent) {
  // Every exponent field, subnormals included, with random mantissas and both signs; also
  // REAL values widened. A random mantissa lands within 2^-90 of a decision boundary with no
  // practical chance, so the fast route must decide them all.
  for (std::uint64_t field = 0; field < 0x7FF; ++field) {
    for (int i = 0; i < 6; ++i) {
      const std::uint64_t mantissa = Next() & ((1ull << 52) - 1);
      const std::uint64_t sign = static_cast<std::uint64_t>(i & 1) << 63;
      const double value = FromBits(sign | field << 52 | (mantissa ? mantissa : 1));
      ASSERT_TRUE(Agrees(value)) << std::hexfloat << value;
    }
  }
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t bits = static_cast<std::uint32_t>(Next());
    float single;
    std::memcpy(&single, &bits, sizeof single);
    if (!std::isfinite(single)) continue;
    ASSERT_TRUE(Agrees(single)) << std::hexfloat << single;
  }
  for (double value : {0.0, -0.0, 1.0, 0.1, 1e-5, 5e-324, 2.2250738585072014e-308,
                       1.7976931348623157e308, 1e308, 1e-308, 1e22, 1e23}) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(Agrees(value));
  }
}

TEST_F(NumberRealDigits, TiesIntegersAndNearTies) {
  // Ten-digit q at every decimal scale: an exact tie q5 * 10^j where the double holds it
  // exactly (the fast route must still decide), whole multiples q * 10^j, the doubles next to
  // both, the nearest doubles to q.5 * 10^j (digits ...49999 or ...50000 from the far end),
  // and values that round up to a new power of ten.
  int undecided = 0, nearTies = 0;
  for (int i = 0; i < 2500; ++i) {
    const std::uint64_t q = 1000000000u + Next() % 9000000000u;
    const int j = static_cast<int>(Next() % 8);
    std::uint64_t scale = 1;
    for (int n = 0; n < j; ++n) scale *= 10;
    const std::uint64_t ties[] = {(q * 10 + 5) * scale, q * scale * 10, 99999999995u * scale};
    for (std::uint64_t whole : ties) {
      const double value = static_cast<double>(whole);
      if (static_cast<std::uint64_t>(value) != whole) continue;  // not held exactly
      SCOPED_TRACE(whole);
      EXPECT_TRUE(Agrees(value));
      EXPECT_TRUE(Agrees(-value));
      undecided += !Agrees(std::nextafter(value, 0.0));
      undecided += !Agrees(std::nextafter(value, HUGE_VAL));
    }
    EXPECT_TRUE(Agrees(static_cast<double>(q) + 0.5));  // exact in binary: q below 2^34
    const int decimal = static_cast<int>(Next() % 630) - 320;
    const double nearTie = (static_cast<double>(q) + 0.5) * std::pow(10.0, decimal);
    if (std::isfinite(nearTie) && nearTie != 0) {
      ++nearTies;
      undecided += !Agrees(nearTie);
      if (nearTie < 3e38) undecided += !Agrees(static_cast<double>(static_cast<float>(nearTie)));
    }
  }
  EXPECT_GT(nearTies, 2000);
  EXPECT_LT(undecided, 10);  // only values within 2^-90 of a boundary may take the slow route
  const double cases[] = {9999999999.5,
                          9999999999.499999,
                          99.99999999999,
                          0.099999999995,
                          9.9999999995e-300,
                          9.9999999995e300,
                          1e15,
                          1e21,
                          1e22,
                          4.5e15,
                          1234567890.5,
                          1234567889.5};
  for (double value : cases) {
    SCOPED_TRACE(value);
    Agrees(value);
    Agrees(-value);
  }
  std::uint64_t digits;
  int x;
  ASSERT_TRUE(KorRealTenDigitsFast(9999999999.5, digits, x));
  EXPECT_EQ(1000000000u, digits);
  EXPECT_EQ(10, x);
  ASSERT_TRUE(KorRealTenDigitsFast(12345678905.0, digits, x));  // a tie above 10^10
  EXPECT_EQ(1234567891u, digits);
  ASSERT_TRUE(KorRealTenDigitsFast(1e15, digits, x));  // exactly 10^9 after scaling
  EXPECT_EQ(1000000000u, digits);
  EXPECT_EQ(15, x);
  EXPECT_FALSE(KorRealTenDigitsFast(HUGE_VAL, digits, x));
  EXPECT_FALSE(KorRealTenDigitsFast(std::nan(""), digits, x));
}

TEST_F(NumberRealDigits, UniformRandomBits) {
  int undecided = 0;
  for (int i = 0; i < 12000; ++i) {
    const double value = FromBits(Next());
    if (!std::isfinite(value)) continue;
    undecided += !Agrees(value);
  }
  EXPECT_EQ(0, undecided);
}

TEST(NumberWideMultiply, PortableProductMatchesTheCompiler) {
  std::uint64_t state = 7;
  const std::uint64_t edges[] = {0, 1, 0xFFFFFFFFu, 0x100000000u, ~0ull, 0x8000000000000000ull};
  for (int i = 0; i < 2000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint64_t a = i < 36 ? edges[i % 6] : state;
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint64_t b = i < 36 ? edges[i / 6] : state ^ (state >> 17);
    std::uint64_t high, low;
    KorMultiply64Portable(a, b, high, low);
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Wide;
    const Wide product = static_cast<Wide>(a) * b;
    ASSERT_EQ(static_cast<std::uint64_t>(product >> 64), high) << a << " * " << b;
    ASSERT_EQ(static_cast<std::uint64_t>(product), low) << a << " * " << b;
#else
    ASSERT_EQ(a * b, low);  // the low half, at least, is plain arithmetic
#endif
  }
}

}  // namespace
