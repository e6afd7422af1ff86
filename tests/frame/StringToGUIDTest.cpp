// StringToGUIDTest.cpp - the registry text form of GUIDs.
#include <korutil/KorFrame.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// These are the expected parts, compared one by one so the test needs nothing of GUID's layout in
// memory.
struct Fields {
  unsigned int data1;
  unsigned short data2, data3;
  unsigned char data4[8];
};

void ExpectGuid(const Fields& want, const GUID& got) {
  EXPECT_EQ(want.data1, got.Data1);
  EXPECT_EQ(want.data2, got.Data2);
  EXPECT_EQ(want.data3, got.Data3);
  EXPECT_EQ(0, std::memcmp(want.data4, got.Data4, 8));
}

const Fields kSample = {
    0x1A2B3C4D, 0x5E6F, 0x7081, {0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09}};
const Fields kZero = {0, 0, 0, {0}};

// Braces are optional but must pair, exactly 36 characters must stand inside them, and case does
// not matter. On failure, only the groups already closed by a "-" keep their values and the rest
// are zero, so a "+" after 5E6F keeps Data1 only.
TEST(FrameGuidText, Parses) {
  struct Case {
    const char* text;
    int result;
    Fields guid;
  } cases[] = {
      {"{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}", 1, kSample},
      {"1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809", 1, kSample},
      {"{1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f809}", 1, kSample},
      {"{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809", 0, kZero},    // only an opening brace
      {"1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F80", 0, kZero},      // 35 characters
      {"{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F8090}", 0, kZero},  // 37 inside the braces
      {"1A2B3C4D+5E6F-7081-92A3-B4C5D6E7F809", 0, kZero},
      {"1A2B3C4D-5E6F+7081-92A3-B4C5D6E7F809", 0, {0x1A2B3C4D, 0, 0, {0}}},
      {"1A2B3C4D-5E6F-7081+92A3-B4C5D6E7F809", 0, {0x1A2B3C4D, 0x5E6F, 0, {0}}},
      {"1A2B3C4D-5E6F-7081-92A3-G1C5D6E7F809", 0, {0x1A2B3C4D, 0x5E6F, 0x7081, {0x92, 0xA3}}},
      // The "-" of the last part may stand anywhere; a character left alone is ignored.
      {"1A2B3C4D-5E6F-7081-92-A3B4C5D6E7F809", 1, kSample},
      {"1A2B3C4D-5E6F-7081-9--2A3B4C5D6E7F80",
       1,
       {0x1A2B3C4D, 0x5E6F, 0x7081, {0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x00}}},
      // Short first groups leave 30 digits: the ninth byte is refused, nothing past the GUID.
      {"1-2-3-0123456789ABCDEF0123456789ABCD",
       0,
       {1, 2, 3, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}}},
      {"", 0, kZero},
      {"{}", 0, kZero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    struct {
      GUID guid;
      unsigned char guard[16];
    } target;
    // Every byte starts as 0xEE, so a GUID field left unwritten fails ExpectGuid and a byte
    // written past the GUID fails the guard check.
    std::memset(&target, 0xEE, sizeof target);
    std::string text = c.text;
    EXPECT_EQ(c.result, KorUtilStringToGUID(&text[0], &target.guid));
    ExpectGuid(c.guid, target.guid);
    for (unsigned char b : target.guard) ASSERT_EQ(0xEE, b) << "written past the GUID";
  }
}

// A null text returns 0 and leaves the GUID as it was; a null GUID also returns 0.
TEST(FrameGuidText, NullArguments) {
  GUID guid;
  std::memset(&guid, 0x5A, sizeof guid);
  EXPECT_EQ(0, KorUtilStringToGUID(nullptr, &guid));
  // The comparison bytes get the same fill, so any change to the GUID shows.
  unsigned char bytes[sizeof guid];
  std::memset(bytes, 0x5A, sizeof bytes);
  EXPECT_EQ(0, std::memcmp(bytes, &guid, sizeof guid)) << "a null text leaves the GUID untouched";
  char text[] = "{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}";
  EXPECT_EQ(0, KorUtilStringToGUID(text, nullptr));
}

// Each group reads like strtoul cut to 32 bits: 123456789 saturates to 0xFFFFFFFF, a "0x" prefix
// is read, an empty group is 0, and Data2 keeps only the low 16 bits, so hex 123456 gives 0x3456.
TEST(FrameGuidText, GroupsReadLikeStrtoulWithThirtyTwoBits) {
  struct Case {
    const char* text;
    unsigned int data1;
    unsigned short data2;
  } cases[] = {
      {"123456789-4-4-44-44-44-44-44-44-4444", 0xFFFFFFFF, 4},     // past 32 bits
      {"0x123456-5E6F-7081-92A3-B4C5D6E7F809", 0x123456, 0x5E6F},  // a "0x" is taken
      {"--0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-", 0, 0},              // empty groups read as 0
      {"1-123456-0-00-00-00-00-00-00-00-00-0", 1, 0x3456},         // low 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    // All texts are 36 characters, so only the reading of the groups is tested.
    ASSERT_EQ(36u, text.size());
    GUID guid;
    EXPECT_EQ(1, KorUtilStringToGUID(&text[0], &guid));
    EXPECT_EQ(c.data1, guid.Data1);
    EXPECT_EQ(c.data2, guid.Data2);
  }
}

}  // namespace
