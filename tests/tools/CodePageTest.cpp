// CodePageTest.cpp - catalogue texts as UTF-8 and back in each code page, and their
// unambiguous display.
#include "tools/CodePage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string AllBytesButZero() {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Every byte survives a trip through UTF-8 in the single-byte code pages.
TEST(ToolsCodePage, SingleBytePagesRoundTripEveryByte) {
  for (CodePage page : {CodePage::Cp1252, CodePage::Latin1}) {
    SCOPED_TRACE(CodePageName(page));
    std::string utf8, back, why;
    ASSERT_TRUE(BytesToUtf8(AllBytesButZero(), page, &utf8, &why)) << why;
    ASSERT_TRUE(Utf8ToBytes(utf8, page, &back, &why)) << why;
    EXPECT_TRUE(back == AllBytesButZero());
  }
}

TEST(ToolsCodePage, CharactersAndTheirBytes) {
  // Outlives the table: a temporary's text would end with the table's initialization.
  const std::string withZero("a\0b", 3);
  struct Case {
    CodePage page;
    const char* utf8;
    const char* bytes;  // null: refused
    const char* says;
  } cases[] = {
      {CodePage::Cp1252, "\xC3\xA9", "\xE9", nullptr},      // é
      {CodePage::Cp1252, "\xE2\x82\xAC", "\x80", nullptr},  // €
      {CodePage::Cp1252, "\xC5\xB8", "\x9F", nullptr},      // Ÿ
      {CodePage::Cp1252, "\xC2\x81", "\x81", nullptr},      // unassigned, kept as itself
      {CodePage::Cp1252, "\xC2\x80", nullptr, "U+0080"},    // the byte 80 is the euro
      {CodePage::Cp1252, "\xC4\x80", nullptr, "code page cp1252 has no byte"},
      {CodePage::Latin1, "\xC2\x80", "\x80", nullptr},
      {CodePage::Latin1, "\xE2\x82\xAC", nullptr, "code page latin1 has no byte"},
      {CodePage::Utf8, "\xE2\x82\xAC", "\xE2\x82\xAC", nullptr},  // bytes as they are
      {CodePage::Cp1252, "\xC3", nullptr, "not UTF-8"},           // cut short
      {CodePage::Cp1252, "\xC0\xAF", nullptr, "not UTF-8"},       // overlong
      {CodePage::Utf8, "\xED\xA0\x80", nullptr, "not UTF-8"},     // a surrogate
      {CodePage::Latin1, withZero.c_str(), "a", nullptr},         // (ends at the zero)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string bytes, why;
    const bool converted = Utf8ToBytes(c.utf8, c.page, &bytes, &why);
    if (!c.bytes) {
      EXPECT_FALSE(converted);
      EXPECT_NE(std::string::npos, why.find(c.says)) << why;
      continue;
    }
    ASSERT_TRUE(converted) << why;
    EXPECT_EQ(c.bytes, bytes);
    std::string utf8;
    ASSERT_TRUE(BytesToUtf8(bytes, c.page, &utf8, &why)) << why;
    EXPECT_EQ(c.utf8, utf8);
  }
  std::string bytes, why;
  EXPECT_FALSE(Utf8ToBytes(std::string("a\0b", 3), CodePage::Cp1252, &bytes, &why));
  EXPECT_NE(std::string::npos, why.find("U+0000")) << why;
  std::string utf8;
  EXPECT_FALSE(BytesToUtf8("ok\xE9", CodePage::Utf8, &utf8, &why));
  EXPECT_NE(std::string::npos, why.find("byte 2 is not UTF-8")) << why;
}

// Printed texts are UTF-8, controls and stray bytes escaped, and no two texts print alike.
TEST(ToolsCodePage, PrintableIsUnambiguous) {
  EXPECT_EQ(
      "Gr\xC3\xBC\xC3\x9F"
      "e\\x09\\\\x09\\\\",
      Printable("Gr\xFC\xDF"
                "e\t\\x09\\",
                CodePage::Cp1252));
  EXPECT_EQ("\xE2\x82\xAC", Printable("\x80", CodePage::Cp1252));
  EXPECT_EQ("\\x81", Printable("\x81", CodePage::Cp1252));  // unassigned: a C1 control
  EXPECT_EQ("\\x80", Printable("\x80", CodePage::Latin1));
  EXPECT_EQ("\xC3\xA9\\xE9", Printable("\xC3\xA9\xE9", CodePage::Utf8));
  for (CodePage page : {CodePage::Cp1252, CodePage::Latin1, CodePage::Utf8}) {
    SCOPED_TRACE(CodePageName(page));
    // Every text of up to two bytes (from a set that holds the tricky ones) prints apart.
    const std::string pieces[] = {"\\",   "x",    "0",    "9",    "\t",
                                  "\x80", "\x81", "\xC3", "\xA9", "\xE9"};
    std::set<std::string> seen;
    size_t count = 0;
    for (const std::string& a : pieces)
      for (const std::string& b : pieces)
        for (const std::string& c : pieces) {
          seen.insert(Printable(a + b + c, page));
          ++count;
        }
    EXPECT_EQ(count, seen.size());
  }
}

TEST(ToolsCodePage, Names) {
  CodePage page;
  ASSERT_TRUE(CodePageFromName("CP1252", &page));
  EXPECT_EQ(CodePage::Cp1252, page);
  ASSERT_TRUE(CodePageFromName("iso-8859-1", &page));
  EXPECT_EQ(CodePage::Latin1, page);
  ASSERT_TRUE(CodePageFromName("UTF-8", &page));
  EXPECT_EQ(CodePage::Utf8, page);
  EXPECT_FALSE(CodePageFromName("cp437", &page));
}

}  // namespace
