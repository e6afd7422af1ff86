// ParameterImageTest.cpp - the base image of a parameter in both byte orders, and comparison.
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ParamTestSupport.h"

namespace {

// Each row gives a type, a text to set and the expected image in plain and swapped order. Fields
// wider than a byte are reversed in the swapped form, while single bytes and string text are not;
// PT_NONE, PT_DEVICETABLE and the codes 25 and -1 write only their code.
TEST(ParamBaseImage, BytesInBothOrders) {
  struct Case {
    int type;
    const char* set;  // null: the initial value
    const char* plain;
    const char* swapped;
  } cases[] = {
      {PT_NONE, nullptr, "00000000", "00000000"},
      {PT_BOOL, "1", "01000000 01", "00000001 01"},
      {PT_SINT, "-2", "02000000 FE", "00000002 FE"},
      {PT_INT, "-2", "03000000 FEFF", "00000003 FFFE"},
      {PT_DINT, "100", "04000000 64000000", "00000004 00000064"},
      {PT_BYTE, "16#AB", "05000000 AB", "00000005 AB"},
      {PT_WORD, "16#1234", "06000000 3412", "00000006 1234"},
      {PT_DWORD, "16#12345678", "07000000 78563412", "00000007 12345678"},
      {PT_REAL, "0.5", "08000000 0000003F", "00000008 3F000000"},
      {PT_LREAL, "1.5", "09000000 000000000000F83F", "00000009 3FF8000000000000"},
      {PT_STRING, "ab", "0A000000 616200", "0000000A 616200"},
      {PT_STRING, nullptr, "0A000000 00", "0000000A 00"},
      {PT_TIME, "1500", "0B000000 DC050000", "0000000B 000005DC"},
      {PT_USINT, "200", "10000000 C8", "00000010 C8"},
      {PT_UINT, "16#102", "11000000 0201", "00000011 0102"},
      {PT_UDINT, "16#A0B0C0D0", "12000000 D0C0B0A0", "00000012 A0B0C0D0"},
      {PT_DEVICETABLE, nullptr, "13000000", "00000013"},
      {25, nullptr, "19000000", "00000019"},
      {-1, nullptr, "FFFFFFFF", "FFFFFFFF"},
  };
  for (const Case& c : cases) {
    for (int swap = 0; swap < 2; ++swap) {
      SCOPED_TRACE(std::to_string(c.type) + (swap ? " swapped" : ""));
      ParameterSimple p(static_cast<ParameterType>(c.type));
      if (c.set) p.SetValue(T(c.set));
      const Bytes image = SaveImage(p, swap);
      EXPECT_EQ(ShowBytes(Hex(swap ? c.swapped : c.plain)), ShowBytes(image));

      // Loading with the same flag gives back type and value, whatever the target held.
      ParameterSimple back(PT_STRING);
      // The target starts as a STRING holding a text, so Load must replace both the type and the
      // value.
      back.SetStringValue(T("previous"));
      Bytes copy = image;
      EXPECT_EQ(copy.data() + copy.size(), back.Load(copy.data(), swap));
      EXPECT_EQ(c.type, back.GetType());
      EXPECT_STREQ(p.GetValueText(), std::string(back.GetValueText()).c_str());
      // Only codes 0 to 19 are compared, because 25 and -1 are unequal even to themselves.
      if (c.type >= 0 && c.type <= 19) {
        EXPECT_EQ(1, back == p);
      }
    }
  }
}

TEST(ParamBaseImage, LoadReplacesTheType) {
  ParameterSimple word(PT_WORD);
  word.SetValue(T("16#BEEF"));
  Bytes image = SaveImage(word, 0);
  ParameterSimple p(PT_DINT);
  p.SetValue(T("-1"));
  // Load turns the DINT parameter into a WORD.
  p.Load(image.data());
  EXPECT_EQ(PT_WORD, p.GetType());
  EXPECT_STREQ("16#BEEF", p.GetValueText());
  // A null cursor changes nothing.
  EXPECT_EQ(nullptr, p.Load(nullptr, 1));
  // Given a null cursor, a simple parameter keeps its type and value, unlike an enumeration or a
  // descriptor, which empty themselves.
  EXPECT_EQ(PT_WORD, p.GetType());
  EXPECT_STREQ("16#BEEF", p.GetValueText());
}

TEST(ParamBaseImage, EmptyTextLoadsAsEmptyText) {
  ParameterSimple none(PT_STRING);
  Bytes image = SaveImage(none, 0);
  ParameterSimple back(PT_NONE);
  // A string that was never set saves as an empty text and loads back as "", not null, equal to
  // the source.
  back.Load(image.data());
  EXPECT_STREQ("", back.GetStringValue());
  EXPECT_EQ(1, back == none);
}

TEST(ParamBaseImage, OneArgumentFormsReachTheClassImage) {
  // Through the base pointer, the one-argument Save and Load reach the subclass's image.
  ParameterSubRange range(1, 2);
  Parameter& base = range;
  // The buffer is sized by GetSize through the base reference; both calls must return a cursor 16
  // bytes on, and the upper bound 2 must come back.
  Bytes image(base.GetSize());
  EXPECT_EQ(image.data() + 16, base.Save(image.data()));
  ParameterSubRange back;
  Parameter& target = back;
  EXPECT_EQ(image.data() + 16, target.Load(image.data()));
  EXPECT_EQ(2, back.GetUpper());
}

TEST(ParamEquality, Rules) {
  struct Side {
    int type;
    const char* set;
  };
  struct Case {
    Side a, b;
    int equal;
  } cases[] = {
      {{PT_BOOL, "1"}, {PT_BOOL, "True"}, 1},
      {{PT_REAL, "0"}, {PT_REAL, "-0"}, 1},
      {{PT_LREAL, "0"}, {PT_LREAL, "-0"}, 1},
      {{PT_LREAL, "0.1"}, {PT_LREAL, "0.1000000001"}, 0},
      {{PT_DINT, "5"}, {PT_UDINT, "5"}, 0},
      {{PT_NONE, nullptr}, {PT_NONE, nullptr}, 1},
      {{PT_STRING, nullptr}, {PT_STRING, ""}, 1},
      {{PT_STRING, "a"}, {PT_STRING, "A"}, 0},
      {{PT_INT, "-1"}, {PT_INT, "-1"}, 1},
      {{PT_DEVICETABLE, nullptr}, {PT_DEVICETABLE, nullptr}, 1},
      {{25, nullptr}, {25, nullptr}, 0},
      {{-3, nullptr}, {-3, nullptr}, 0},
  };
  // The table holds these rules: "1" and "True" give the same BOOL, and 0 equals -0 for REAL and
  // LREAL. LREAL compares exactly, and 5 as DINT and as UDINT differ by type. A null STRING equals
  // an empty one, string comparison keeps case, and the codes 25 and -3 are never equal.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a.type) + " vs " + std::to_string(c.b.type));
    ParameterSimple a(static_cast<ParameterType>(c.a.type)),
        b(static_cast<ParameterType>(c.b.type));
    if (c.a.set) a.SetValue(T(c.a.set));
    if (c.b.set) b.SetValue(T(c.b.set));
    EXPECT_EQ(c.equal, a == b);
    EXPECT_EQ(!c.equal, a != b);
  }
  // A stored BOOL byte of 2 is true but unequal to 1; a code no class knows is unequal even
  // to itself.
  ParameterSimple one(PT_BOOL), two(PT_BOOL);
  Bytes image = Hex("01000000 02");
  two.Load(image.data());
  one.Last();
  EXPECT_STREQ("True", two.GetValueText());
  // Both values read as True, yet they compare unequal, so BOOL equality compares the stored byte
  // and not the truth value.
  EXPECT_EQ(0, one == two);
  ParameterSimple odd(static_cast<ParameterType>(25));
  EXPECT_EQ(0, odd == odd);
  EXPECT_EQ(1, odd != odd);
  // An unknown code has a size of 4: the code alone.
  EXPECT_EQ(4u, odd.GetSize());
}

}  // namespace
