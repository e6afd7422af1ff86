// GuidCommandTest.cpp - "korutil guid": fields of accepted texts, reasons for refused ones.
#include "tests/tools/ToolRunner.h"
#include "tools/GuidText.h"

#include <gtest/gtest.h>

// Both accepted forms, braced upper case and bare lower case, must give the same braced upper-case
// first line and the same fields, exit code 0, and nothing on standard error.
TEST(ToolsGuid, AcceptedTextPrintsItsFields) {
  const std::string expected =
      "{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}\n"
      "Data1: 0x1A2B3C4D\nData2: 0x5E6F\nData3: 0x7081\nData4: 92 A3 B4 C5 D6 E7 F8 09\n";
  for (const char* text :
       {"{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}", "1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f809"}) {
    SCOPED_TRACE(text);
    const ToolResult r = RunKorutil({"guid", text});
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ(expected, r.out);
    EXPECT_EQ("", r.err);
  }
}

// Every refused text must exit with 1, print nothing to standard output, and write one line to
// standard error that holds both "is not a GUID" and its own reason.
TEST(ToolsGuid, RefusedTextSaysWhy) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809", "opening brace"},
      {"1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F80", "35 characters"},
      {"1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F8099", "37 characters"},
      {"1A2B3C4DX5E6F-7081-92A3-B4C5D6E7F809", "character 9 should be \"-\""},
      {"{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7G809}", "character 34 (\"G\") is not a hexadecimal digit"},
      {"", "0 characters"},
  };
  // Character positions count from 1 and include the opening brace: in the braced case the "G" is
  // character 34, and the stray "X" of the bare case is character 9.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ToolResult r = RunKorutil({"guid", c.text});
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ("", r.out);
    EXPECT_TRUE(IsOneLine(r.err)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("is not a GUID")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.reason)) << r.err;
  }
}

TEST(ToolsGuid, TextFormIsUpperCaseWithBraces) {
  // Each field keeps its leading zeros and uses upper-case hex: Data1 0x0000ABCD gives "0000ABCD",
  // Data2 0x0001 gives "0001", and the first two Data4 bytes form their own group.
  GUID guid = {0x0000ABCDu, 0x0001, 0xFFFF, {0, 1, 2, 3, 0xA0, 0xB0, 0xC0, 0xFF}};
  EXPECT_EQ("{0000ABCD-0001-FFFF-0001-0203A0B0C0FF}", GuidToText(guid));
}
