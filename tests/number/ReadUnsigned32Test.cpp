// ReadUnsigned32Test.cpp - the 32-bit strtoul reader shared by GUID texts and based numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "number/ReadUnsigned32.h"

namespace {

TEST(NumberReadUnsigned32, FollowsStrtoulWithA32BitLong) {
  struct Case {
    const char* text;
    unsigned base;
    std::uint32_t value;
    long stop;  // characters read; 0 when no digit was
  } cases[] = {
      {"ff", 16, 0xFF, 2},
      {"  +1A-", 16, 0x1A, 5},
      {"-1", 16, 0xFFFFFFFFu, 2},
      {"-2", 10, 0xFFFFFFFEu, 2},
      {"0x1F", 16, 0x1F, 4},
      {"0X1f", 16, 0x1F, 4},
      {"0x", 16, 0, 1},  // the "0" is the number; "x" is not a digit
      {"0xg", 16, 0, 1},
      {"0x1F", 10, 0, 1},  // "0x" belongs to base 16 alone
      {"FFFFFFFF", 16, 0xFFFFFFFFu, 8},
      {"100000000", 16, 0xFFFFFFFFu, 9},
      {"-100000000", 16, 0xFFFFFFFFu, 10},  // past 32 bits stays at the limit, sign or not
      {"4294967296", 10, 0xFFFFFFFFu, 10},
      {"1012", 2, 5, 3},
      {"z", 36, 35, 1},
      {"", 16, 0, 0},
      {"  ", 16, 0, 0},
      {"-", 16, 0, 0},
      {"g", 16, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* stop = nullptr;
    EXPECT_EQ(c.value, KorReadUnsigned32(c.text, c.text + std::strlen(c.text), c.base, &stop));
    EXPECT_EQ(c.stop, stop - c.text);
  }
}

TEST(NumberReadUnsigned32, LooksNoFurtherThanItsEnd) {
  const char text[] = "12345";
  const char* stop = nullptr;
  EXPECT_EQ(123u, KorReadUnsigned32(text, text + 3, 10, &stop));
  EXPECT_EQ(text + 3, stop);
  // "0x" with its digit beyond the end is a plain "0".
  const char hex[] = "0x5";
  EXPECT_EQ(0u, KorReadUnsigned32(hex, hex + 2, 16, &stop));
  EXPECT_EQ(hex + 1, stop);
  EXPECT_EQ(0u, KorReadUnsigned32(text, text, 10, &stop));
  EXPECT_EQ(text, stop);
}

}  // namespace
