// IntegerRouteTest.cpp - the word-at-a-time route for integer texts: which texts it takes and
// what it gives, and that integer SetValue stores the same wherever a text lies, also when
// its terminator is the last readable byte before an inaccessible page.
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "number/ParseParameterText.h"
#include "support/PageEnd.h"

namespace {

const ParameterType kIntegerTypes[] = {PT_SINT,  PT_INT,  PT_DINT,  PT_BYTE, PT_WORD,
                                       PT_DWORD, PT_TIME, PT_USINT, PT_UINT, PT_UDINT};

// Texts at every edge of the route: sign and digit counts around the word and the 18-digit
// limit, and the bytes next to "0" and "9".
std::vector<std::string> EdgeTexts() {
  std::vector<std::string> texts = {
      "",
      "-",
      "+",
      "+-1",
      "-+1",
      " 12",
      "\t-7",
      "12 ",
      "1 2",
      "12abc",
      "12345678a",
      "1/",
      "1:",
      "/1",
      ":1",
      "9\x80",
      "\xb9",
      "-0",
      "+0",
      "0",
      "1.5",
      "1e3",
      "16#FF",
      "12#",
      "9999999",
      "-9999999",
      "10000000",
      "-10000000",
      "127",
      "128",
      "-129",
      "32768",
      "-32769",
      "65536",
      "2147483647",
      "2147483648",
      "-2147483648",
      "-2147483649",
      "4294967295",
      "4294967296",
      "+99999999999",
  };
  std::string digits;
  for (int count = 1; count <= 21; ++count) {
    digits += static_cast<char>('0' + (count * 7) % 10);
    texts.push_back(digits);
    texts.push_back("-" + digits);
    texts.push_back("+" + digits);
    texts.push_back(std::string(static_cast<std::size_t>(count), '0') + "5");  // leading zeros
  }
  return texts;
}

// The integer a text denotes by the library route, when it is one within 18 digits.
bool ReferenceWhole(const std::string& text, std::int64_t& value) {
  const double v = ParseParameterTextByLibrary(text.c_str());
  std::size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
  const std::size_t digits = text.size() - start;
  if (digits == 0 || digits > 18) return false;
  for (std::size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  value = static_cast<std::int64_t>(std::strtoll(text.c_str(), nullptr, 10));
  EXPECT_EQ(static_cast<double>(value), v);
  return true;
}

TEST(NumberIntegerRoute, QuickRouteTakesSignAndDigitsOnly) {
  // In the middle of a page: 8 bytes into a block aligned to 64.
  alignas(64) char block[64];
  for (const std::string& text : EdgeTexts()) {
    SCOPED_TRACE('"' + text + '"');
    ASSERT_LT(text.size() + 8, sizeof block);
    std::memset(block, 'x', sizeof block);  // what follows the terminator must not count
    std::memcpy(block + 8, text.c_str(), text.size() + 1);
    std::int64_t expected = 0;
    const bool plain = ReferenceWhole(text, expected);
    std::int64_t value = -12345;
    const int taken = ParseParameterIntegerQuick(block + 8, value);
    if (!plain) {
      EXPECT_EQ(0, taken);
      continue;
    }
    const std::size_t digits = text.size() - (text[0] == '-' || text[0] == '+');
    EXPECT_EQ(digits <= 7 ? 1 : 2, taken);
    EXPECT_EQ(expected, value);
    std::int64_t full = 0;
    EXPECT_TRUE(ParseParameterInteger(block + 8, full));
    EXPECT_EQ(expected, full);
  }
  std::int64_t value;
  EXPECT_EQ(0, ParseParameterIntegerQuick(nullptr, value));
  EXPECT_FALSE(ParseParameterInteger(nullptr, value));
}

#ifndef _WIN32
// The images of every integer type after SetValue(text), one after another.
std::vector<unsigned char> IntegerImages(char* text) {
  std::vector<unsigned char> images;
  for (ParameterType type : kIntegerTypes) {
    ParameterSimple p(type);
    p.SetValue(text);
    unsigned char image[16] = {};
    const unsigned long size = p.GetSize();
    p.Save(image);
    images.insert(images.end(), image, image + size);
  }
  return images;
}

// Two pages, the second inaccessible: a read past the first one faults.
class NumberPageEnd : public PageEndTest {};

TEST_F(NumberPageEnd, IntegerTextsEndingAtThePageEnd) {
  for (const std::string& text : EdgeTexts()) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    const std::vector<unsigned char> expected = IntegerImages(copy.data());
    std::int64_t expectedWhole = 0;
    const bool expectedTaken = ParseParameterInteger(copy.data(), expectedWhole);
    for (std::size_t gap = 0; gap <= 17; ++gap) {
      SCOPED_TRACE('"' + text + "\" with " + std::to_string(gap) + " bytes after it");
      char* placed = Place(text, gap, '7');  // digits after the text must not count
      EXPECT_EQ(expected, IntegerImages(placed));
      std::int64_t whole = 0;
      EXPECT_EQ(expectedTaken, ParseParameterInteger(placed, whole));
      if (expectedTaken) {
        EXPECT_EQ(expectedWhole, whole);
      }
      // Within 9 bytes of the end a word would cross it: the quick route turns the text down.
      if (text.size() + 1 + gap < 9) {
        EXPECT_EQ(0, ParseParameterIntegerQuick(placed, whole));
      }
    }
  }
}
#else
TEST(NumberPageEnd, IntegerTextsEndingAtThePageEnd) {
  GTEST_SKIP() << "the inaccessible page is made with mmap and mprotect, which Windows lacks";
}
#endif

}  // namespace
