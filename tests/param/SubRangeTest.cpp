// SubRangeTest.cpp - integer, REAL and LREAL subranges: limiting, stepping, texts, images.
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <string>

#include "ParamTestSupport.h"

namespace {

// Each case builds a fresh subrange, sets one text and reads back the value text, which shows how
// SetValue limits the input. Values beyond the range go to the nearer bound (12 → 10, -3 → 5).
// Fractions are cut toward zero (7.9 → 7, -7.9 → -7). Unparsable and null text give the lower
// bound 5, and "16#8" reads as 8. With the bounds given reversed as (10, 5), every input tested
// reads 5.
TEST(ParamSubRange, SetValueLimits) {
  struct Case {
    long lower, upper;
    const char* text;
    const char* value;
  } cases[] = {
      {5, 10, "12", "10"},          {5, 10, "-3", "5"},     {5, 10, "7.9", "7"},
      {5, 10, "abc", "5"},          {5, 10, "16#8", "8"},   {5, 10, "99999999999", "10"},
      {5, 10, "-99999999999", "5"}, {-10, 0, "-7.9", "-7"}, {10, 5, "7", "5"},
      {10, 5, "100", "5"},          {10, 5, "-100", "5"},   {5, 10, nullptr, "5"},
  };
  for (const Case& c : cases) {
    // The trace names the bounds and the input, so a failing row identifies itself; a null text is
    // shown as "(null)".
    SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper) + " " +
                 (c.text ? c.text : "(null)"));
    ParameterSubRange p(c.lower, c.upper);
    p.SetValue(T(c.text));
    EXPECT_STREQ(c.value, p.GetValueText());
  }
}

// Inc wraps past either end of 5..10 to the opposite bound rather than carrying the overshoot.
// 10+1 gives 5 and 5-1 gives 10. 9+3 is 12, which gives 5, not 6. From the initial 0, which lies
// below the range, a step of 0 gives 10. 7+0 stays 7.
TEST(ParamSubRange, StepsWrapToTheOtherBound) {
  struct Case {
    const char* start;  // null: the initial 0
    long step;
    const char* after;
  } cases[] = {
      {"10", 1, "5"},     {"5", -1, "10"}, {"9", 3, "5"},
      {nullptr, 0, "10"}, {"6", 2, "8"},   {"7", 0, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start ? c.start : "0") + " + " + std::to_string(c.step));
    ParameterSubRange p(5, 10);
    if (c.start) p.SetValue(T(c.start));
    p.Inc(c.step);
    EXPECT_STREQ(c.after, p.GetValueText());
  }
  // A new subrange starts at 0 even though 0 lies outside 5..10; First and Last then move it to
  // the bounds.
  ParameterSubRange p(5, 10);
  EXPECT_STREQ("0", p.GetValueText());
  p.First();
  EXPECT_STREQ("5", p.GetValueText());
  p.Last();
  EXPECT_STREQ("10", p.GetValueText());
  // The full 32-bit range: the sum wraps around before it is compared.
  ParameterSubRange wide(-2147483647L - 1, 2147483647L);
  wide.Last();
  // Last gives 2147483647, and adding 1 wraps the sum to -2147483648, which is also the lower
  // bound.
  wide.Inc(1);
  EXPECT_STREQ("-2147483648", wide.GetValueText());
}

TEST(ParamSubRange, RealClassesLimitAndDoNotStep) {
  ParameterSubRangeReal real(0, 1);
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"2.5", "1."}, {"-1", "0."}, {"0.5", "0.5"}, {"0.1", "0.1000000015"}, {"1e39", "1."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    real.SetValue(T(c.text));
    EXPECT_STREQ(c.value, real.GetValueText());
  }
  ParameterSubRangeLReal lreal(0, 1);
  lreal.SetValue(T("0.1"));
  EXPECT_STREQ("0.1", lreal.GetValueText());
  lreal.SetValue(T("7"));
  EXPECT_STREQ("1.", lreal.GetValueText());
  // Through the Parameter base, Inc, First and Last leave both real classes' value text as it was,
  // so neither real subrange steps.
  for (Parameter* p : {static_cast<Parameter*>(&real), static_cast<Parameter*>(&lreal)}) {
    const std::string before = p->GetValueText();
    p->Inc(1);
    p->First();
    p->Last();
    EXPECT_EQ(before, p->GetValueText());
  }
}

// Type texts put the bounds in parentheses joined by "..". A REAL bound 0 prints as "0" and 1 as
// "1.", which gives the three dots in "(0...1.)". Very small and very large LREAL bounds print in
// exponent form.
TEST(ParamSubRange, TypeTextsAndBuffers) {
  ParameterSubRange a(-5, 5), b(1, 2);
  ParameterSubRangeReal r(0, 1);
  ParameterSubRangeLReal l(0.5, 100);
  EXPECT_STREQ("(-5..5)", a.GetTypeText());
  EXPECT_STREQ("(0...1.)", r.GetTypeText());
  EXPECT_STREQ("(0.5..100.)", l.GetTypeText());
  ParameterSubRangeLReal e(1e-5, 1e20);
  EXPECT_STREQ("(1.e-005..1.e+020)", e.GetTypeText());
  // One buffer per class and operation: the second call overwrites the first.
  b.SetValue(T("2"));
  // a's text (0) is fetched first; b's call then returns the same pointer and rewrites it, so
  // first now reads b's "2".
  char* first = a.GetValueText();
  char* second = b.GetValueText();
  EXPECT_EQ(first, second);
  EXPECT_STREQ("2", first);
  // The type text comes from a buffer of its own, so it does not alias the value-text buffer.
  EXPECT_NE(static_cast<void*>(a.GetTypeText()), static_cast<void*>(first));
}

// SaveImage with swap 0 and 1 writes the same parameter in the two byte orders. The LREAL image is
// 28 bytes long, matching GetSize.
TEST(ParamSubRange, ImagesInBothOrders) {
  ParameterSubRange p(1, 2);
  EXPECT_EQ(ShowBytes(Hex("0C000000 00000000 01000000 02000000")), ShowBytes(SaveImage(p, 0)));
  EXPECT_EQ(ShowBytes(Hex("0000000C 00000000 00000001 00000002")), ShowBytes(SaveImage(p, 1)));
  ParameterSubRangeReal r(0.5f, 2.0f);
  r.SetValue(T("1"));
  EXPECT_EQ(ShowBytes(Hex("0D000000 0000803F 0000003F 00000040")), ShowBytes(SaveImage(r, 0)));
  EXPECT_EQ(ShowBytes(Hex("0000000D 3F800000 3F000000 40000000")), ShowBytes(SaveImage(r, 1)));
  ParameterSubRangeLReal l(1.5, 2.0);
  EXPECT_EQ(28u, l.GetSize());
  EXPECT_EQ(ShowBytes(Hex("0E000000 0000000000000000 000000000000F83F 0000000000000040")),
            ShowBytes(SaveImage(l, 0)));
  EXPECT_EQ(ShowBytes(Hex("0000000E 0000000000000000 3FF8000000000000 4000000000000000")),
            ShowBytes(SaveImage(l, 1)));

  // In both orders, Load returns the cursor just past the 16 bytes it read. A default-constructed
  // object takes its bounds and value from the image.
  for (int swap = 0; swap < 2; ++swap) {
    ParameterSubRange q(-7, 70);
    q.SetValue(T("33"));
    Bytes image = SaveImage(q, swap);
    ParameterSubRange back;
    EXPECT_EQ(image.data() + 16, back.Load(image.data(), swap));
    EXPECT_EQ(-7, back.GetLower());
    EXPECT_EQ(70, back.GetUpper());
    EXPECT_STREQ("33", back.GetValueText());
    ParameterSubRangeLReal lb;
    Bytes limage = SaveImage(l, swap);
    lb.Load(limage.data(), swap);
    EXPECT_EQ(1.5, lb.GetLower());
    EXPECT_EQ(2.0, lb.GetUpper());
  }
  // A null cursor keeps bounds and value.
  ParameterSubRange kept(3, 4);
  kept.Last();
  // Load(nullptr) with the default order returns null.
  EXPECT_EQ(nullptr, kept.Load(nullptr));
  EXPECT_EQ(3, kept.GetLower());
  EXPECT_STREQ("4", kept.GetValueText());
}

// Copy construction and assignment carry over the bounds as well as the value.
TEST(ParamSubRange, EqualityAndCopies) {
  ParameterSubRange a(0, 10), b(-5, 50);
  a.SetValue(T("7"));
  b.SetValue(T("7"));
  EXPECT_EQ(1, a == b);  // bounds take no part
  ParameterSimple dint(PT_DINT);
  dint.SetValue(T("7"));
  // A simple DINT parameter holding the same 7 does not compare equal to the subrange.
  EXPECT_EQ(0, a == dint);
  ParameterSubRange copy(a);
  b = a;
  EXPECT_EQ(10, copy.GetUpper());
  EXPECT_EQ(10, b.GetUpper());
  EXPECT_STREQ("7", b.GetValueText());
  // Where long is wider than the stored 32 bits, bounds beyond them are limited, not wrapped.
  if (sizeof(long) > 4) {
    const long long big = 5000000000LL;
    ParameterSubRange wide(static_cast<long>(-big), static_cast<long>(big));
    EXPECT_EQ(-2147483647L - 1, wide.GetLower());
    EXPECT_EQ(2147483647L, wide.GetUpper());
  }
}

}  // namespace

namespace {

// A trusted Load takes whatever type code its image carries. A text image loaded into a
// subrange or an enumeration must not let later number operations overwrite the owned text's
// pointer (the sanitizers would report the bad release when the object is destroyed).
TEST(ParamSubRange, TextImageInANumberClassStaysSafe) {
  // Load takes the string type code from the image even though range is an integer subrange, so
  // GetType reports PT_STRING afterwards.
  Bytes image = Hex("0A000000 61626300 01000000 02000000");
  ParameterSubRange range(0, 10);
  range.Load(image.data());
  EXPECT_EQ(PT_STRING, range.GetType());
  EXPECT_STREQ("abc", range.GetStringValue());
  // SetValue, Inc and First run on the string-typed object. The checks that follow show the loaded
  // text is intact and the value text reads "0".
  range.SetValue(T("5"));
  range.Inc(1);
  range.First();
  EXPECT_STREQ("abc", range.GetStringValue());
  EXPECT_STREQ("0", range.GetValueText());

  // The enumeration goes through a load, AddValue, Last and copy construction; afterwards both the
  // original and the copy still return "abc".
  Bytes enumImage = Hex("0A000000 61626300 01000000 01000000 4100");
  ParameterEnum list;
  list.Load(enumImage.data());
  EXPECT_STREQ("abc", list.GetStringValue());
  list.AddValue(7, T("Seven"));
  list.Last();
  ParameterEnum copy(list);
  EXPECT_STREQ("abc", copy.GetStringValue());
  EXPECT_STREQ("abc", list.GetStringValue());
}

}  // namespace
