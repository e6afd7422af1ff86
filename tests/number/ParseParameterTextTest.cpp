// ParseParameterTextTest.cpp - the parameter text parser: its grammar, and its quick decimal
// routes and those of SetValue held to the C library's conversion bit for bit.
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "number/ParseParameterText.h"
#include "param/ParamAccess.h"

namespace {

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal, so the sign of a zero
// result is checked too.
std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The C library's correctly rounded conversion (MinGW's own, not the system DLL's).
double Strtod(const char* text) {
#if defined(__MINGW32__)
  return __mingw_strtod(text, nullptr);
#else
  return std::strtod(text, nullptr);
#endif
}

// The parser against its library route, and against strtod for texts that strtod reads by
// the same grammar (no "#", no "inf", "nan" or hexadecimal forms).
void ExpectSameAsLibrary(const std::string& text, bool plainDecimal = true) {
  // ASSERT stops at the first mismatch, so the random loops can check HasFatalFailure and end
  // there instead of reporting thousands of failures.
  const double quick = ParseParameterText(text.c_str());
  ASSERT_EQ(Bits(ParseParameterTextByLibrary(text.c_str())), Bits(quick)) << '"' << text << '"';
  // strtod is left out for other texts because it reads hexadecimal, inf and nan, which the parser
  // gives as 0.
  if (plainDecimal) {
    ASSERT_EQ(Bits(Strtod(text.c_str())), Bits(quick)) << '"' << text << '"';
  }
}

const double kInf = std::numeric_limits<double>::infinity();

// The cases sit on rounding ties, at overflow to infinity, at underflow to zero and among
// subnormals, and test signed zeros, leading blanks and text after the number; 9007199254740993 is
// 2^53 + 1, halfway between 2^53 and 2^53 + 2, and goes to the even 2^53.
TEST(NumberParseDecimal, HardCasesRoundCorrectly) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"9007199254740993", 9007199254740992.0},  // 2^53 + 1: tie, to even
      {"9007199254740995", 9007199254740996.0},
      {"9007199254740993.0000000001", 9007199254740994.0},  // just above the tie
      {"1e23", 1e23},
      {"8.589973e9", 8.589973e9},
      {"7.038531e-26", 7.038531e-26},
      {"0.1", 0.1},
      {"-0.3", -0.3},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"12345678901234567890", 12345678901234567890.0},
      {"18446744073709551615", 18446744073709551615.0},
      {"18446744073709551616", 18446744073709551616.0},
      {"0.500000000000000055511151231257827021181583404541015625", 0.5},  // tie, to even
      {"0.500000000000000055511151231257827021181583404541015626", 0.5000000000000001},
      {"1.7976931348623157e308", DBL_MAX},
      {"1.7976931348623158e308", DBL_MAX},
      {"1.7976931348623159e308", kInf},
      {"-1e309", -kInf},
      {"1e99999999999", kInf},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"2.2250738585072012e-308", DBL_MIN},
      {"2.2250738585072014e-308", DBL_MIN},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"2.4703282292062328e-324", 4.9406564584124654e-324},
      {"2.4703282292062327e-324", 0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e-99999999999", 0.0},
      {"1e99999999999999999999999", kInf},  // an exponent beyond every integer type
      {"-1e-99999999999999999999999", -0.0},
      {"-0", -0.0},
      {"-0.000e10", -0.0},
      {"0e999999999999", 0.0},
      {"000000000000000000000000001.5", 1.5},
      {"0.0000000000000000000000000012345", 1.2345e-27},
      {"123e30", 123e30},
      {"9007199254740992e22", 9007199254740992e22},
      {"1e22", 1e22},
      {"1e-22", 1e-22},
      {" \t\n\v\f\r+1.5", 1.5},
      {"1.5ms", 1.5},
      {"2.5e3x", 2500},
      {"1e+", 1},
      {"1.e5", 1e5},
      {".5", 0.5},
      {"5.", 5},
      {"-.5e-1", -0.05},
      {"1e0005", 1e5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Bits(c.value), Bits(ParseParameterText(c.text)));
    ExpectSameAsLibrary(c.text);
  }
}

// Texts with no decimal number, or with a base before "#", are held to the library route only.
TEST(NumberParseDecimal, TextsWithoutADecimalNumberOrWithAHash) {
  const char* texts[] = {"",      " ",      "-",      "+.",    ".e5",   "abc", "e5",     "1.5#FF",
                         "16#FF", "16 #FF", "-16#FF", "1e5#1", "12 x#", "#12", "2#1010", " 8#777",
                         "10#99", "16#-1",  "0x1A",   "inf",   "nan",   "- 5", "+-5",    "1e-#"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ExpectSameAsLibrary(text, false);
  }
  EXPECT_EQ(Bits(0.0), Bits(ParseParameterText("-")));  // no number: +0, not -0
  EXPECT_EQ(0, ParseParameterText("1.5#FF"));           // base 1
  // A blank before "#" still leaves 16 as the base.
  EXPECT_EQ(255, ParseParameterText("16 #FF"));
}

// Random texts of the decimal grammar: blanks, sign, 1 to 25 digits with leading zeros and a
// point anywhere, an exponent across the whole range, and something after the number.
std::string RandomDecimal(std::mt19937_64& random) {
  // Repeated empty entries weight the draws: no blank in half of the texts, no sign in half, and
  // no tail in four of eleven.
  static const char* const blanks[] = {"", "", "", " ", "\t", "  \n"};
  static const char* const signs[] = {"", "", "-", "+"};
  static const char* const tails[] = {"", "", "", "", "ms", " ", "e", "E+", "x", ".5", " 7"};
  std::string text = blanks[random() % 6];
  text += signs[random() % 4];
  const int digits = 1 + static_cast<int>(random() % 25);
  // One text in four gets up to 29 leading zeros.
  const int zeros = random() % 4 == 0 ? static_cast<int>(random() % 30) : 0;
  std::string number(static_cast<std::size_t>(zeros), '0');
  for (int i = 0; i < digits; ++i) number += static_cast<char>('0' + random() % 10);
  // One text in three has no point; the others get one anywhere, including before the first digit
  // or after the last.
  const std::size_t point = random() % 3 == 0 ? std::string::npos : random() % (number.size() + 1);
  if (point != std::string::npos) number.insert(point, 1, '.');
  text += number;
  // Three texts in five get an exponent; its magnitude, from 0 to 360, is written after a sign
  // drawn apart, and one exponent in eight is padded with two zeros.
  if (random() % 5 < 3) {
    text += random() % 2 ? "e" : "E";
    text += signs[random() % 4];
    const int exponent = static_cast<int>(random() % 700) - 360;
    if (random() % 8 == 0) text += "00";
    text += std::to_string(exponent < 0 ? -exponent : exponent);
  }
  text += tails[random() % 11];
  return text;
}

TEST(NumberParseDecimal, RandomTextsMatchTheLibrary) {
  // A fixed seed makes any failing text come back on the next run.
  std::mt19937_64 random(61131);
  for (int i = 0; i < 100000; ++i) {
    const std::string text = RandomDecimal(random);
    ExpectSameAsLibrary(text);
    if (HasFatalFailure()) return;
  }
}

TEST(NumberParseDecimal, RandomDoublesReadBackFromTheirShortestDigits) {
  // Every double of every magnitude, written with 17 significant digits and with fewer.
  std::mt19937_64 random(2026);
  char text[64];
  for (int i = 0; i < 50000; ++i) {
    double value;
    // The mask clears the sign bit and the lowest exponent bit, so the exponent field never
    // reaches all ones and every value drawn is finite and not negative.
    const std::uint64_t bits = random() & 0x7FEFFFFFFFFFFFFFull;  // finite
    std::memcpy(&value, &bits, sizeof value);
    // Seventeen significant digits always identify a double, so this text must read back to
    // exactly the same bits.
    std::snprintf(text, sizeof text, "%.17g", value);
    ASSERT_EQ(bits, Bits(ParseParameterText(text))) << text;
    // With 0 to 16 digits after the point the text names a nearby value, so only agreement with
    // the library is checked.
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(random() % 17), value);
    ExpectSameAsLibrary(text);
    if (HasFatalFailure()) return;
  }
}

// Decimal texts by hand: a digit string times 2 or 5.
void MultiplyDecimal(std::string& digits, int factor) {
  // This is schoolbook multiplication from the last digit, with the carry prepended at the end;
  // "75" times 2 gives 0 carry 1, then 15, so "150".
  int carry = 0;
  for (std::size_t i = digits.size(); i-- > 0;) {
    const int d = (digits[i] - '0') * factor + carry;
    digits[i] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  while (carry) {
    digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
}

void DecrementDecimal(std::string& digits) {  // digits > 0
  // Trailing zeros turn to 9 and borrow, so "100" becomes "099"; the leading zero stays, which
  // changes no value.
  std::size_t i = digits.size() - 1;
  while (digits[i] == '0') digits[i--] = '9';
  --digits[i];
}

// The exact decimal of (2m + 1) * 2^(k - 1), the midpoint between m * 2^k and (m + 1) * 2^k:
// digits times 10^-scale.
void Midpoint(std::uint64_t m, int k, std::string& digits, int& scale) {
  // For negative j, 2^j is 5^-j / 10^-j, so the digits are multiplied by 5 and scale counts the
  // tenths. For example, m = 1 and k = -1 give j = -2, "3" times 25 is "75" with scale 2, i.e.
  // 0.75, the midpoint of 0.5 and 1.0.
  digits = std::to_string(2 * m + 1);
  const int j = k - 1;
  for (int i = 0; i < (j < 0 ? -j : j); ++i) MultiplyDecimal(digits, j < 0 ? 5 : 2);
  scale = j < 0 ? -j : 0;
}

TEST(NumberParseDecimal, HalfwayCasesTieToEven) {
  std::mt19937_64 random(1955);
  struct Pair {
    std::uint64_t m;
    int k;
  };
  std::vector<Pair> pairs = {
      {(1ull << 53) - 1, 971},    // DBL_MAX and 2^1024: the tie goes to infinity
      {(1ull << 52), -1074},      // DBL_MIN and the next
      {(1ull << 52) - 1, -1074},  // the largest subnormal and DBL_MIN
      {0, -1074},                 // zero and the least subnormal: the tie goes to zero
      {1, -1074},
  };
  for (int i = 0; i < 600; ++i) {
    // These are normal mantissas with bit 52 set, and exponents from -100 to 39.
    const std::uint64_t m = (1ull << 52) | (random() & ((1ull << 52) - 1));
    pairs.push_back(Pair{m, static_cast<int>(random() % 140) - 100});
  }
  for (int i = 0; i < 12; ++i)
    pairs.push_back(Pair{random() & ((1ull << 52) - 1), -1074});  // subnormal neighbours
  for (const Pair& pair : pairs) {
    // Both neighbours are exact doubles here, m + 1 being at most 2^53, except 2^1024, which ldexp
    // turns into infinity.
    const double low = std::ldexp(static_cast<double>(pair.m), pair.k);
    const double high = std::ldexp(static_cast<double>(pair.m + 1), pair.k);
    std::string digits;
    int scale;
    Midpoint(pair.m, pair.k, digits, scale);
    const std::string tie = digits + "e-" + std::to_string(scale);
    // above adds a digit 1 and below lowers the last digit and adds a 9, each one place further
    // down, so for "75e-2" they are "751e-3" and "749e-3", just either side of the tie.
    const std::string above = digits + "1e-" + std::to_string(scale + 1);
    std::string below = digits;
    DecrementDecimal(below);
    below += "9e-" + std::to_string(scale + 1);
    SCOPED_TRACE(tie);
#if defined(__MINGW32__)
    // MinGW's conversion, which decides the exact ties, sends a tie between two subnormal
    // numbers with the upper one even to DBL_MIN; the parser gives the library's result.
    const bool libraryTiesRight = pair.k != -1074 || pair.m % 2 == 0 || pair.m + 1 == (1ull << 52);
#else
    const bool libraryTiesRight = true;
#endif
    // The tie goes to whichever neighbour has an even mantissa; the texts just above and below are
    // checked in every case.
    if (libraryTiesRight) {
      EXPECT_EQ(Bits(pair.m % 2 ? high : low), Bits(ParseParameterText(tie.c_str())));
    }
    EXPECT_EQ(Bits(high), Bits(ParseParameterText(above.c_str())));
    EXPECT_EQ(Bits(low), Bits(ParseParameterText(below.c_str())));
    // The negative tie is held to the library route and strtod only.
    ExpectSameAsLibrary("-" + tie);
    ExpectSameAsLibrary(above);
    ExpectSameAsLibrary(below);
  }
}

// The integer route takes optional blanks, one sign and 1 to 18 digits ending the text; anything
// after the digits, a 19th digit or no digit at all sends the text elsewhere.
TEST(NumberParseDecimal, IntegerRouteTakesOnlyPlainIntegers) {
  struct Case {
    const char* text;
    bool taken;
    std::int64_t value;
  } cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"+5", true, 5},
      {" \t-2147483648", true, -2147483648ll},
      {"007", true, 7},
      {"999999999999999999", true, 999999999999999999ll},
      {"9999999999999999999", false, 0},  // 19 digits: the general route
      {"12 ", false, 0},
      {"12ms", false, 0},
      {"12.", false, 0},
      {"1e3", false, 0},
      {"16#FF", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+-1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // This is a start value that no case expects; value is compared only when the text is taken.
    std::int64_t value = -12345;
    EXPECT_EQ(c.taken, ParseParameterInteger(c.text, value));
    if (c.taken) {
      EXPECT_EQ(c.value, value);
    }
  }
  std::int64_t value;
  EXPECT_FALSE(ParseParameterInteger(nullptr, value));
}

// SetValue on every numeric kind against the rule applied to the library route's number.
class SetValueAgainstLibrary : public ::testing::Test {
protected:
  template <typename T>
  static T Stored(Parameter& p) {
    return KorParamAccess::Value<T>(p);
  }

  // Clamps to the type's range, then truncates toward zero: -7.9 gives -7, 127.9 gives 127, and
  // 1e999, being infinity, gives the upper bound.
  static std::int64_t Limited(double v, double lower, double upper) {
    if (v > upper) v = upper;
    if (v < lower) v = lower;
    return static_cast<std::int64_t>(std::trunc(v));
  }

  void Check(const std::string& text) {
    SCOPED_TRACE('"' + text + '"');
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    char* t = buffer.data();
    const double v = ParseParameterTextByLibrary(t);
    struct Kind {
      ParameterType type;
      double lower, upper;
    } kinds[] = {
        {PT_SINT, -128, 127},
        {PT_INT, -32768, 32767},
        {PT_DINT, -2147483648.0, 2147483647.0},
        {PT_BYTE, 0, 255},
        {PT_USINT, 0, 255},
        {PT_WORD, 0, 65535},
        {PT_UINT, 0, 65535},
        {PT_DWORD, 0, 4294967295.0},
        {PT_TIME, 0, 4294967295.0},
        {PT_UDINT, 0, 4294967295.0},
    };
    for (const Kind& kind : kinds) {
      ParameterSimple p(kind.type);
      p.SetValue(t);
      const std::int64_t expected = Limited(v, kind.lower, kind.upper);
      // The stored value is read at the type's width and compared with the expected value's low
      // bits, so -128 for SINT matches the byte 0x80.
      const std::uint32_t stored =
          KorParamAccess::ValueWidth(kind.type) == 1   ? Stored<std::uint8_t>(p)
          : KorParamAccess::ValueWidth(kind.type) == 2 ? Stored<std::uint16_t>(p)
                                                       : Stored<std::uint32_t>(p);
      const std::uint32_t mask = KorParamAccess::ValueWidth(kind.type) == 1   ? 0xFFu
                                 : KorParamAccess::ValueWidth(kind.type) == 2 ? 0xFFFFu
                                                                              : 0xFFFFFFFFu;
      ASSERT_EQ(static_cast<std::uint32_t>(expected) & mask, stored) << "type " << kind.type;
    }
    ParameterSimple lreal(PT_LREAL);
    lreal.SetValue(t);
    // LREAL keeps the library route's number bit for bit.
    ASSERT_EQ(Bits(v), Bits(Stored<double>(lreal)));

    ParameterSubRange range(-5, 10), reversed(10, 5), full(-2147483647L - 1, 2147483647L);
    range.SetValue(t);
    reversed.SetValue(t);
    full.SetValue(t);
    ASSERT_EQ(Limited(v, -5, 10), Stored<std::int32_t>(range));
    // A range given as 10 to 5 must store 5 for every text.
    ASSERT_EQ(5, Stored<std::int32_t>(reversed));
    ASSERT_EQ(Limited(std::trunc(v), -2147483648.0, 2147483647.0), Stored<std::int32_t>(full));

    ParameterSubRangeLReal lrange(-1e300, 1e300);
    lrange.SetValue(t);
    // The LREAL range clamps without truncating.
    ASSERT_EQ(Bits(v < -1e300 ? -1e300 : v > 1e300 ? 1e300 : v), Bits(Stored<double>(lrange)));
  }
};

// The test runs fixed texts at the edges of each type, then random digit strings of 1 to 20 digits
// with an optional minus, and random decimal texts.
TEST_F(SetValueAgainstLibrary, IntegerAndRealKinds) {
  const char* texts[] = {
      "2147483647",
      "2147483648",
      "-2147483648",
      "-2147483649",
      "4294967295",
      "4294967296",
      "-1",
      "255",
      "256",
      "-129",
      "65535",
      "65536",
      "-32769",
      "  -0",
      "+5",
      "007",
      "12 ",
      "12#",
      "1e3",
      "",
      " ",
      "-",
      "+",
      "-7.9",
      "127.9",
      "-0.5",
      "2147483647.99999999999999",
      "-2147483648.9",
      "4294967295.5",
      "999999999999999999",
      "9999999999999999999",
      "9007199254740993",
      "16#FF",
      "16#FFFFFFFF",
      "2#1111",
      "1500ms",
      "1e999",
      "-1e999",
      "1e-999",
      "0.1",
      "True",
  };
  for (const char* text : texts) {
    Check(text);
    if (HasFatalFailure()) return;
  }
  std::mt19937_64 random(4711);
  for (int i = 0; i < 3000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 20);
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    Check(text);
    Check(RandomDecimal(random));
    if (HasFatalFailure()) return;
  }
}

// A number stops at its first foreign character, so "1,5" is 1 and "True" is 0. After "#", base 2,
// 8 or 16 digits read as 32 bits, saturating for "16#100000000" and wrapping "16#-1" to
// 4294967295, while a minus before the base, or base 10, gives 0.
TEST(NumberParseText, Table) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1500ms", 1500},
      {"-2.5e3", -2500},
      {"1.e+010", 1e10},
      {"  +.5", 0.5},
      {"5e", 5},
      {"5e+", 5},
      {"1,5", 1},
      {"0.1000000015", 0.1000000015},
      {"True", 0},
      {"False", 0},
      {"", 0},
      {".", 0},
      {"-", 0},
      {"0x1A", 0},  // no hexadecimal floating point
      {"inf", 0},
      {"nan", 0},
      {"16#FF", 255},
      {"16#ff", 255},
      {"2#1010", 10},
      {"8#777", 511},
      {"16#FFFFFFFF", 4294967295.0},
      {"16#100000000", 4294967295.0},
      {"16#-1", 4294967295.0},
      {"16#-2", 4294967294.0},
      {"16#-100000000", 4294967295.0},
      {"16# ff", 255},
      {"16#0x1F", 31},
      {"16#0xZ", 0},
      {"16#1_0", 1},
      {"2#102", 2},
      {"8#9", 0},
      {" 16#FF", 255},
      {"+16#FF", 255},
      {"16 #FF", 255},
      {"-16#FF", 0},
      {"10#99", 0},
      {"T#5s", 0},
      {"#12", 0},
      {"4294967312#1", 0},
      {"16#FF#1", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value, ParseParameterText(c.text));
  }
  EXPECT_EQ(0, ParseParameterText(nullptr));
  // 1e999 overflows to infinity rather than to DBL_MAX.
  EXPECT_TRUE(std::isinf(ParseParameterText("1e999")));
}

TEST(NumberParseText, LongNumbersAndTheirDigits) {
  // Longer than any fixed buffer: every digit still counts.
  std::string text = "0." + std::string(300, '0') + "1";
  // The 1 sits 301 places after the point; further on, 400 ones times 10^-399 is 1.11..., which
  // needs digits far past any short buffer.
  EXPECT_EQ(1e-301, ParseParameterText(text.c_str()));
  text = std::string(400, '1') + "e-399";
  EXPECT_DOUBLE_EQ(1.1111111111111111, ParseParameterText(text.c_str()));
}

TEST(NumberParseText, PointIsADotInEveryLocale) {
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale's returned string may be overwritten by the next call, so the name is copied before
  // the locale changes.
  const std::string restore = saved ? saved : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE") &&
      !std::setlocale(LC_NUMERIC, "German_Germany.1252"))
    GTEST_SKIP() << "no locale with a decimal comma";
  const double dot = ParseParameterText("2.5");
  const double comma = ParseParameterText("2,5");
  // The locale is restored before the checks, so a failure does not leave the process in the comma
  // locale.
  std::setlocale(LC_NUMERIC, restore.c_str());
  EXPECT_EQ(2.5, dot);
  // The comma ends the number even where it is the decimal sign, so "2,5" reads as 2.
  EXPECT_EQ(2, comma);
}

}  // namespace
