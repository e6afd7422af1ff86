// ParameterSimpleTest.cpp - elementary-type parameters: texts, setting from text, stepping.
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <string>

#include "ParamTestSupport.h"

namespace {

// A parameter of `type` set from `text` (null: left at its initial value).
struct Made {
  // Only a non-null text is set, so rows without one keep the value the constructor gives.
  explicit Made(ParameterType type, const char* text = nullptr) : p(type) {
    if (text) p.SetValue(T(text));
  }
  // GetValueText returns a buffer shared by all parameters (see ValueTextsShareOneBuffer), so the
  // text is copied before another call overwrites it.
  std::string Value() { return p.GetValueText(); }
  ParameterSimple p;
};

// BYTE, WORD and DWORD show 16# with two hex digits per byte, so 1 becomes 16#00000001. REAL shows
// float rounding, 0.1 as 0.1000000015, and 1e39 overflows to inf. In a ParameterSimple, SUBRANGE,
// ENUM, DEVICETABLE and 25 give empty texts even after a set.
TEST(ParamSimple, TypeAndValueTexts) {
  struct Case {
    int type;
    const char* set;  // null: the initial value
    const char* typeText;
    const char* valueText;
  } cases[] = {
      {PT_NONE, nullptr, "", ""},
      {PT_BOOL, nullptr, "BOOL", "False"},
      {PT_SINT, "-128", "SINT", "-128"},
      {PT_INT, "-300", "INT", "-300"},
      {PT_DINT, "-2147483648", "DINT", "-2147483648"},
      {PT_BYTE, "10", "BYTE", "16#0A"},
      {PT_WORD, "16#BEEF", "WORD", "16#BEEF"},
      {PT_DWORD, "16#DEADBEEF", "DWORD", "16#DEADBEEF"},
      {PT_DWORD, "1", "DWORD", "16#00000001"},
      {PT_REAL, nullptr, "REAL", "0."},
      {PT_REAL, "0.1", "REAL", "0.1000000015"},
      {PT_REAL, "1e10", "REAL", "1.e+010"},
      {PT_REAL, "1e39", "REAL", "inf"},
      {PT_LREAL, "0.1", "LREAL", "0.1"},
      {PT_LREAL, "-2.5e3", "LREAL", "-2500."},
      {PT_STRING, nullptr, "STRING", ""},
      {PT_STRING, "16#FF", "STRING", "16#FF"},
      {PT_TIME, "1500ms", "TIME", "1500ms"},
      {PT_USINT, "255", "USINT", "255"},
      {PT_UINT, "65535", "UINT", "65535"},
      {PT_UDINT, "4294967295", "UDINT", "4294967295"},
      {PT_SUBRANGE, "7", "", ""},
      {PT_ENUM, "7", "", ""},
      {PT_DEVICETABLE, "7", "", ""},
      {25, "7", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + (c.set ? c.set : "(initial)"));
    Made m(static_cast<ParameterType>(c.type), c.set);
    EXPECT_STREQ(c.typeText, m.p.GetTypeText());
    EXPECT_EQ(c.valueText, m.Value());
    // Every numeric value text reads back as its number.
    if (c.type != PT_STRING && c.type != PT_BOOL && *c.valueText && c.type != PT_REAL) {
      Made back(static_cast<ParameterType>(c.type), c.valueText);
      EXPECT_EQ(1, back.p == m.p);
    }
  }
}

// A number is clamped to the type's range and then any fraction is cut toward zero: -7.9 gives -7
// in DINT, 16#1FF gives 16#FF in BYTE and -0.5 gives 16#00. The 2# and 16# prefixes are read, a
// text that is not a number gives 0, and TIME takes "1500ms" but not a T# prefix.
TEST(ParamSimple, SetValueLimitsThenTruncates) {
  struct Case {
    int type;
    const char* text;
    const char* valueText;
  } cases[] = {
      {PT_BYTE, "16#1FF", "16#FF"},
      {PT_BYTE, "300", "16#FF"},
      {PT_BYTE, "-5", "16#00"},
      {PT_BYTE, "-0.5", "16#00"},
      {PT_DINT, "2#1111", "15"},
      {PT_DINT, "16#FFFFFFFF", "2147483647"},
      {PT_DINT, "-7.9", "-7"},
      {PT_DINT, "3.9", "3"},
      {PT_DINT, "-1e20", "-2147483648"},
      {PT_DINT, "1e999", "2147483647"},
      {PT_SINT, "127.9", "127"},
      {PT_SINT, "abc", "0"},
      {PT_SINT, "-129", "-128"},
      {PT_INT, "40000", "32767"},
      {PT_WORD, "-1", "16#0000"},
      {PT_UINT, "70000", "65535"},
      {PT_UDINT, "-1", "0"},
      {PT_UDINT, "5e9", "4294967295"},
      {PT_TIME, "1500ms", "1500ms"},
      {PT_TIME, "T#1500ms", "0ms"},
      {PT_USINT, "16#FF", "255"},
      {PT_REAL, "3.4028235e38", "3.402823466e+038"},
      {PT_LREAL, "1e999", "inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.text);
    EXPECT_EQ(c.valueText, Made(static_cast<ParameterType>(c.type), c.text).Value());
  }
}

TEST(ParamSimple, BoolFromText) {
  struct Case {
    const char* text;  // null: a null text
    const char* value;
  } cases[] = {
      {"True", "True"},   {" TRUE ", "True"}, {"true", "True"}, {"False", "False"},
      {"fAlSe", "False"}, {"1", "True"},      {"2", "True"},    {"16#10", "True"},
      {"0", "False"},     {"abc", "False"},   {"", "False"},    {nullptr, "False"},
      {"Truex", "False"},
  };
  // Case is ignored and surrounding spaces are skipped, and any non-zero number is true; anything
  // else, including "Truex", an empty text and null, is false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    ParameterSimple p(PT_BOOL);
    p.Last();  // start from true so that every result is a change or a kept value on purpose
    p.SetValue(T(c.text));
    EXPECT_STREQ(c.value, p.GetValueText());
  }
}

TEST(ParamSimple, NullTextSetsZeroOrNoText) {
  Made dint(PT_DINT, "42");
  // A null text sets a number to 0 and a string to an empty text, whose size is then 5.
  dint.p.SetValue(nullptr);
  EXPECT_EQ("0", dint.Value());
  Made text(PT_STRING, "abc");
  text.p.SetValue(nullptr);
  EXPECT_STREQ("", text.p.GetStringValue());
  EXPECT_EQ(5u, text.p.GetSize());
}

// Integer types wrap at their range ends: 255 + 1 gives 0 in USINT and -32768 - 1 gives 32767 in
// INT. In BYTE, 258 counts as 2, so 16#FE + 2 wraps to 16#00. TIME adds milliseconds, 10 + 300 =
// 310ms. BOOL flips on a step of 5 and stays put on 0, while REAL, LREAL and STRING do not step.
TEST(ParamSimple, StepFirstLast) {
  struct Case {
    int type;
    const char* start;  // null: First()
    long step;
    const char* after;
  } cases[] = {
      {PT_USINT, "255", 1, "0"},
      {PT_INT, "-32768", -1, "32767"},
      {PT_SINT, "127", 1, "-128"},
      {PT_UINT, "0", -1, "65535"},
      {PT_DINT, nullptr, -1, "2147483647"},
      {PT_DWORD, "0", -1, "16#FFFFFFFF"},
      {PT_TIME, "10", 300, "310ms"},
      {PT_BYTE, "16#FE", 258, "16#00"},  // only the low 8 bits of the step count
      {PT_BOOL, nullptr, 5, "True"},
      {PT_BOOL, "True", 5, "False"},
      {PT_BOOL, "True", 0, "True"},
      {PT_REAL, "1.5", 1, "1.5"},
      {PT_LREAL, "1.5", 1, "1.5"},
      {PT_STRING, "x", 1, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + (c.start ? c.start : "First") + " " +
                 std::to_string(c.step));
    Made m(static_cast<ParameterType>(c.type), c.start);
    // A null start means First, so DINT - 1 goes from its minimum to 2147483647.
    if (!c.start) m.p.First();
    m.p.Inc(c.step);
    EXPECT_EQ(c.after, m.Value());
  }
  struct Range {
    int type;
    const char* first;
    const char* last;
  } ranges[] = {
      {PT_BOOL, "False", "True"},
      {PT_SINT, "-128", "127"},
      {PT_INT, "-32768", "32767"},
      {PT_DINT, "-2147483648", "2147483647"},
      {PT_BYTE, "16#00", "16#FF"},
      {PT_USINT, "0", "255"},
      {PT_WORD, "16#0000", "16#FFFF"},
      {PT_UINT, "0", "65535"},
      {PT_DWORD, "16#00000000", "16#FFFFFFFF"},
      {PT_TIME, "0ms", "4294967295ms"},
      {PT_UDINT, "0", "4294967295"},
      {PT_LREAL, "2.5", "2.5"},
  };
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.type);
    // Each type starts from "2.5", which integer types cut to 2; First and Last then go to the
    // range ends, while LREAL keeps 2.5 for both.
    Made m(static_cast<ParameterType>(r.type), "2.5");
    m.p.First();
    EXPECT_EQ(r.first, m.Value());
    m.p.Last();
    EXPECT_EQ(r.last, m.Value());
  }
}

TEST(ParamSimple, ValueTextsShareOneBuffer) {
  Made a(PT_DINT, "1"), b(PT_DINT, "2");
  char* first = a.p.GetValueText();
  char* second = b.p.GetValueText();
  // Both calls return the same pointer, so the first text has been overwritten with "2".
  EXPECT_EQ(first, second);
  EXPECT_STREQ("2", first);
  // Constant texts leave the buffer alone.
  Made flag(PT_BOOL, "1");
  // "True" comes back without a write to the shared buffer, so second still reads "2".
  EXPECT_STREQ("True", flag.p.GetValueText());
  EXPECT_STREQ("2", second);
}

TEST(ParamSimple, StringValueOwnership) {
  char source[] = "hello";
  ParameterSimple p(PT_STRING);
  EXPECT_STREQ("", p.GetStringValue());
  // SetStringValue copies its argument and accepts the current text or a part of it.
  p.SetStringValue(source);
  source[0] = 'j';
  EXPECT_STREQ("hello", p.GetStringValue());
  p.SetStringValue(p.GetStringValue());  // its own text
  EXPECT_STREQ("hello", p.GetStringValue());
  p.SetStringValue(p.GetStringValue() + 2);  // a part of its own text
  EXPECT_STREQ("llo", p.GetStringValue());

  ParameterSimple dint(PT_DINT);
  // On a DINT, SetStringValue has no effect: there is no string value and the size stays 8.
  dint.SetStringValue(T("x"));
  EXPECT_EQ(nullptr, dint.GetStringValue());
  EXPECT_EQ(8u, dint.GetSize());

  ParameterSimple* original = new ParameterSimple(PT_STRING);
  original->SetStringValue(T("kept"));
  ParameterSimple copy(*original);
  ParameterSimple assigned(PT_DINT);
  assigned = *original;
  delete original;
  // The copy and the assigned parameter own their texts, which outlive the deleted original.
  EXPECT_STREQ("kept", copy.GetStringValue());
  EXPECT_STREQ("kept", assigned.GetStringValue());
  assigned = assigned;
  EXPECT_STREQ("kept", assigned.GetStringValue());
  // Assignment of another type releases the text.
  assigned = ParameterSimple(PT_WORD);
  // Assigning a WORD over a string parameter takes its type and leaves no string value.
  EXPECT_EQ(PT_WORD, assigned.GetType());
  EXPECT_EQ(nullptr, assigned.GetStringValue());
}

}  // namespace
