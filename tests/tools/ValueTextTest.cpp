// ValueTextTest.cpp - strict value texts: for each type, the texts that are accepted (and
// what the library then stores) and the texts that are refused (and what the message says).
#include "tests/tools/CatalogFixtures.h"
#include "tools/ParameterValue.h"
#include "tools/ValueText.h"

#include <gtest/gtest.h>

#include "param/ParamTypes.h"

#include <cctype>
#include <memory>
#include <string>

namespace {

struct Case {
  const char* text;
  // When this is null, the case expects the text to be refused; otherwise it holds the library's
  // own value text after storing.
  const char* stored;  // the value text after storing; null: refused
  // For a refused text, this must occur in the error. For an accepted text, it must occur in
  // edit.limited; null there means that no limiting note may be given.
  const char* says;    // part of the refusal, or of the --clamp note
};

// Runs each case on a fresh copy of `made`: accepted texts are stored through SetValue and
// read back; refused texts leave the value as it was.
void RunCases(const ParameterDesc& made, std::initializer_list<Case> cases, bool clamp = false) {
  // Each case copies `made`, so a value stored by one case never becomes the starting value of the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"" + (clamp ? " --clamp" : ""));
    ParameterDesc desc(made);
    Parameter& parameter = *desc.GetParameter();
    // The value before the edit is kept so that a refusal can be shown to leave it unchanged.
    const std::string before = parameter.GetValueText();
    ValueEdit edit;
    std::string error;
    // PrepareValue checks the text and puts the text for the library into edit.libraryText. With
    // clamp set, an out-of-range value is limited and the note goes into edit.limited.
    const bool accepted = PrepareValue(parameter, c.text, clamp, &edit, &error);
    if (!c.stored) {
      EXPECT_FALSE(accepted) << "stored as " << edit.libraryText;
      EXPECT_NE(std::string::npos, error.find(c.says)) << error;
      EXPECT_EQ(before, parameter.GetValueText()) << "a refused text changed the value";
      continue;
    }
    ASSERT_TRUE(accepted) << error;
    // SetValue takes a writable char pointer, so the text is copied into a NUL-terminated buffer
    // first.
    std::vector<char> text(edit.libraryText.begin(), edit.libraryText.end());
    text.push_back('\0');
    parameter.SetValue(text.data());
    // The comparison is with the library's rendering, not the input. For example, WORD 65535 reads
    // back as 16#FFFF, and REAL 100 reads back as "100.".
    EXPECT_EQ(c.stored, std::string(parameter.GetValueText()));
    if (c.says)
      EXPECT_NE(std::string::npos, edit.limited.find(c.says)) << edit.limited;
    else
      EXPECT_EQ("", edit.limited);
  }
}

ParameterDesc Simple(ParameterType type) {
  return ParameterDesc(1, const_cast<char*>("p"), type, nullptr);
}

TEST(ToolsValueText, WholeNumbers) {
  // Base prefixes 2#, 8# and 16# are accepted, and hex digits may be in either case. Leading
  // spaces, a sign after the base, 10#, underscores and exponents are all refused. The 23-digit
  // text is refused as out of range, not as unreadable.
  RunCases(Simple(PT_SINT), {{"-128", "-128", nullptr},
                             {"+127", "127", nullptr},
                             {"16#7F", "127", nullptr},
                             {"2#1010", "10", nullptr},
                             {"8#17", "15", nullptr},
                             {"16#7f", "127", nullptr},
                             {"128", nullptr, "128 is out of range (-128..127)"},
                             {"16#80", nullptr, "out of range"},
                             {"99999999999999999999999", nullptr, "out of range"},
                             {"7.9", nullptr, "is not a value of SINT: it takes a whole number"},
                             {"12abc", nullptr, "is not a value of SINT"},
                             {"abc", nullptr, "is not a value of SINT"},
                             {"", nullptr, "is not a value of SINT"},
                             {" 5", nullptr, "is not"},
                             {"16#-5", nullptr, "is not"},
                             {"10#5", nullptr, "is not"},
                             {"16#1_0", nullptr, "is not"},
                             {"1e3", nullptr, "is not"}});
  // Tests the UDINT edges: 4294967295 is the largest value, and both -1 and 4294967296 lie just
  // outside.
  RunCases(Simple(PT_UDINT), {{"4294967295", "4294967295", nullptr},
                              {"16#FFFFFFFF", "4294967295", nullptr},
                              {"-1", nullptr, "-1 is out of range (0..4294967295)"},
                              {"4294967296", nullptr, "out of range"}});
  RunCases(Simple(PT_WORD), {{"65535", "16#FFFF", nullptr}, {"65536", nullptr, "(0..65535)"}});
  // For DINT, 16#FFFFFFFF is read as 4294967295 and refused as too large; it is not taken as the
  // bit pattern of -1.
  RunCases(Simple(PT_DINT), {{"-2147483648", "-2147483648", nullptr},
                             {"16#FFFFFFFF", nullptr, "out of range (-2147483648..2147483647)"}});
  // --clamp limits as the library does and says so.
  RunCases(Simple(PT_SINT),
           {{"300", "127", "300 is outside -128..127, limited to 127"},
            {"-300", "-128", "limited to -128"},
            {"5", "5", nullptr},
            {"x", nullptr, "is not a value of SINT"}},
           true);
}

TEST(ToolsValueText, Subranges) {
  // Long bounds make an integer subrange. The refusal message points at --clamp, and text after
  // the digits such as "rpm" is refused.
  const ParameterDesc speed(1, const_cast<char*>("Speed"), 0L, 3000L, nullptr);
  RunCases(speed, {{"0", "0", nullptr},
                   {"3000", "3000", nullptr},
                   {"16#10", "16", nullptr},
                   {"3001", nullptr, "3001 is out of range (0..3000); --clamp"},
                   {"-1", nullptr, "out of range (0..3000)"},
                   {"1500rpm", nullptr, "it takes a whole number within 0..3000"}});
  // With --clamp, 99999 is limited to the upper bound 3000 and -5 to the lower bound 0, each with
  // a note.
  RunCases(speed, {{"99999", "3000", "limited to 3000"}, {"-5", "0", "limited to 0"}}, true);
  // Bounds given the wrong way round: nothing fits; --clamp ends at the upper bound, as the
  // library does.
  const ParameterDesc reversed(1, const_cast<char*>("r"), 10L, 5L, nullptr);
  // With bounds 10..5 no value can fit. Clamping 7 first raises it to 10 and then lowers it to 5,
  // so it ends at 5.
  RunCases(reversed, {{"7", nullptr, "out of range (10..5)"}});
  RunCases(reversed, {{"7", "5", "limited to 5"}}, true);

  // Float bounds make a real subrange. "1e2" is accepted here even though exponents are refused
  // for whole numbers, and a decimal comma is refused.
  const ParameterDesc gain(1, const_cast<char*>("Gain"), 0.5f, 100.0f, nullptr);
  RunCases(gain, {{"2.5", "2.5", nullptr},
                  {"100", "100.", nullptr},
                  {"1e2", "100.", nullptr},
                  {"100.5", nullptr, "100.5 is out of range (0.5..100)"},
                  {"1,5", nullptr,
                   "is not a value of SUBRANGE_REAL: it takes a real number within 0.5..100"}});
  RunCases(gain, {{"1e9", "100.", "limited to 100"}, {"0", "0.5", "limited to 0.5"}}, true);
  const ParameterDesc wide(1, const_cast<char*>("w"), -1.0, 1.0, nullptr);
  // With double bounds, -1.0000001 lies just outside -1..1 and is refused, not rounded onto the
  // bound.
  RunCases(wide, {{"0.1", "0.1", nullptr}, {"-1.0000001", nullptr, "out of range (-1..1)"}});
}

TEST(ToolsValueText, RealNumbers) {
  // REAL keeps only float precision, so 0.1 reads back as 0.1000000015. A value past the largest
  // float is refused, and so are inf, nan, hex and incomplete exponents.
  RunCases(Simple(PT_REAL),
           {{"0.1", "0.1000000015", nullptr},
            {"-2.5e3", "-2500.", nullptr},
            {"5.", "5.", nullptr},
            {".5", "0.5", nullptr},
            {"1.e+010", "1.e+010", nullptr},                // the library's own text
            {"3.4028234e38", "3.402823466e+038", nullptr},  // rounds to the largest float
            {"1e40", nullptr, "1e40 is out of range"},
            {"1,5", nullptr, "is not a value of REAL"},
            {"inf", nullptr, "is not a value of REAL"},
            {"nan", nullptr, "is not"},
            {"16#FF", nullptr, "is not"},
            {"1e", nullptr, "is not"},
            {"e5", nullptr, "is not"},
            {"-", nullptr, "is not"}});
  // With --clamp, 1e40 is limited to the largest float. The note gives it as 3.4028235e+38, while
  // the library prints 3.402823466e+038.
  RunCases(Simple(PT_REAL), {{"1e40", "3.402823466e+038", "limited to 3.4028235e+38"}}, true);
  // For LREAL, 1e400 overflows and is refused. 1e-400 underflows to zero, which is accepted as a
  // value.
  RunCases(Simple(PT_LREAL), {{"1e300", "1.e+300", nullptr},
                              {"0.1", "0.1", nullptr},
                              {"1e400", nullptr, "1e400 is out of range"},
                              {"1e-400", "0.", nullptr}});  // underflow is a value (zero)
}

TEST(ToolsValueText, BooleansTimesAndTexts) {
  // Any letter case of True and False is accepted, and so are 1 and 0. Other words and other
  // numbers are refused.
  RunCases(Simple(PT_BOOL), {{"True", "True", nullptr},
                             {"FALSE", "False", nullptr},
                             {"true", "True", nullptr},
                             {"1", "True", nullptr},
                             {"0", "False", nullptr},
                             {"yes", nullptr, "is not a value of BOOL: it takes True or False"},
                             {"on", nullptr, "is not a value of BOOL"},
                             {"2", nullptr, "is not a value of BOOL"}});
  // A bare number counts as milliseconds. After T# or TIME#, the units must run largest first and
  // each may appear once. Fractions are accepted if the result is a whole number of milliseconds:
  // T#1.5s gives 1500, and T#1d_2h gives 86400000 + 7200000 = 93600000. T#50d gives 4320000000,
  // which is above 4294967295.
  RunCases(Simple(PT_TIME), {{"1500", "1500ms", nullptr},
                             {"1500ms", "1500ms", nullptr},
                             {"1500MS", "1500ms", nullptr},
                             {"T#5s", "5000ms", nullptr},
                             {"t#1m30s", "90000ms", nullptr},
                             {"TIME#250ms", "250ms", nullptr},
                             {"T#1.5s", "1500ms", nullptr},
                             {"T#1d_2h", "93600000ms", nullptr},
                             {"T#1h1m1s1ms", "3661001ms", nullptr},
                             {"1s", nullptr, "is not a value of TIME: it takes a time"},
                             {"T#5", nullptr, "is not a value of TIME"},
                             {"T#1s1m", nullptr, "is not"},  // units largest first
                             {"T#1s1s", nullptr, "is not"},
                             {"T#", nullptr, "is not"},
                             {"-5", nullptr, "is not"},
                             {"T#0.5ms", nullptr, "not a whole number of milliseconds"},
                             {"T#50d", nullptr, "out of range for TIME"},
                             {"4294967296ms", nullptr, "out of range"}});
  // With --clamp, T#50d is limited to 4294967295ms, the largest TIME.
  RunCases(Simple(PT_TIME), {{"T#50d", "4294967295ms", "limited to 4294967295"}}, true);
  // STRING takes any text unchanged, including the empty text and a single non-ASCII byte.
  RunCases(Simple(PT_STRING), {{"any text, 16#FF", "any text, 16#FF", nullptr},
                               {"", "", nullptr},
                               {"\xE9", "\xE9", nullptr}});
}

TEST(ToolsValueText, EntriesAndTypesWithoutValue) {
  ParameterEnum list;
  list.AddValue(0, const_cast<char*>("Off"));
  list.AddValue(1, const_cast<char*>("Auto"));
  const ParameterDesc mode(1, const_cast<char*>("Mode"), &list, nullptr);
  // Entries are matched by name with letter case ignored. The entry's number ("1") is refused, and
  // the error lists every entry.
  RunCases(mode, {{"Auto", "Auto", nullptr},
                  {"aUTO", "Auto", nullptr},
                  {"Manual", nullptr,
                   "\"Manual\" is not an entry: it takes one of the entries: Off, Auto"},
                  {"1", nullptr, "is not an entry"}});
  // Even with --clamp, an unknown entry stays refused because there is no nearest entry to fall
  // back to.
  RunCases(mode, {{"Manual", nullptr, "is not an entry"}}, true);  // no nearest entry

  ParameterDeviceTable table;
  DeviceDescription a(const_cast<char*>("A")), b(const_cast<char*>("B"));
  table.AddDevice(&a);
  table.AddDevice(&b);
  const ParameterDesc devices(1, const_cast<char*>("t"), &table, nullptr);
  // With two devices the index range is 0..1. A negative number is refused as not an index, and a
  // based number is refused with the type's wording.
  RunCases(devices, {{"1", "1", nullptr},
                     {"2", nullptr, "it takes a device index 0..1"},
                     {"-1", nullptr, "is not a device index"},
                     {"2#1", nullptr, "is not a value of DEVICETABLE"}});

  RunCases(Simple(PT_NONE), {{"1", nullptr, "holds no value"}});
  // Neither PT_NONE nor an unknown type code such as 25 takes a value text.
  RunCases(Simple(static_cast<ParameterType>(25)), {{"1", nullptr, "holds no value"}});
}

}  // namespace

// Type names are matched whole, letter case ignored: every row's name in three spellings,
// and texts that differ from a name by a prefix, a suffix, a NUL or a non-ASCII byte.
TEST(ToolsValueText, TypeNames) {
  // Each row must be found under its exact name, all lowercase, and lowercase with its first
  // letter restored. Each row's code must also map back to the exact name.
  for (const KorParamTypeInfo& row : kKorParamTypes) {
    std::string name = row.name;
    SCOPED_TRACE(name);
    EXPECT_EQ(row.code, TypeFromName(name));
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(row.code, TypeFromName(lower));
    lower[0] = name[0];
    EXPECT_EQ(row.code, TypeFromName(lower));
    EXPECT_EQ(name, TypeName(row.code));
    // These near misses must all give -1: one letter added, one removed, a trailing NUL, and the
    // last letter replaced by a non-ASCII byte.
    EXPECT_EQ(-1, TypeFromName(name + "X"));
    EXPECT_EQ(-1, TypeFromName(name.substr(0, name.size() - 1)));
    EXPECT_EQ(-1, TypeFromName(name + std::string(1, '\0')));
    EXPECT_EQ(-1, TypeFromName(name.substr(0, name.size() - 1) + "\xC9"));
  }
  // These other near misses must also give -1: the empty text, a one-letter name, a known name
  // with extra text after it, a name written twice, and a name split by a space.
  for (const char* text : {"", "X", "SUBRANGE_LREAL_X", "DEVICETABLEDEVICETABLE", "D INT"})
    EXPECT_EQ(-1, TypeFromName(std::string(text))) << text;
}
