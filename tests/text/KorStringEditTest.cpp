// KorStringEditTest.cpp - appending, inserting, deleting, raw blocks and line counts.
#include <korutil/KorString.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/HeapProbe.h"

namespace {

// Turns a null pointer into "(null)" so that SCOPED_TRACE can build its message from cases whose
// before or text is null, since a std::string cannot be built from a null pointer.
const char* Show(const char* text) { return text ? text : "(null)"; }

TEST(TextEdit, Append) {
  struct Case {
    const char* before;
    const char* text;
    // The value -1 goes to NAppendText as a negative count, and the table expects such a call to
    // leave the string unchanged.
    int n;  // -2: AppendText, otherwise NAppendText with this count
    const char* after;
  } cases[] = {
      {nullptr, "abc", -2, "abc"},
      {"x", "", -2, "x"},
      {"x", nullptr, -2, "x"},
      {"x", "abcdef", 3, "xabc"},
      {"x", "ab", 10, "xab"},
      {"x", "ab", 0, "x"},
      {"x", "ab", -1, "x"},
      {"x", nullptr, 3, "x"},
      {nullptr, "ab", 5, "ab"},
      {"0123456789012345678", "9", -2, "01234567890123456789"},  // short block grows into long
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Show(c.before)) + " + " + Show(c.text) + " n " + std::to_string(c.n));
    KorString s(c.before);
    // Every case expects 1, including those that append nothing, so the return value never tells
    // whether the text changed.
    EXPECT_EQ(1, c.n == -2 ? s.AppendText(const_cast<char*>(c.text))
                           : s.NAppendText(const_cast<char*>(c.text), c.n));
    EXPECT_STREQ(c.after, s.GetStringPointer());
  }
}

TEST(TextEdit, NAppendReadsNoFurtherThanN) {
  char unterminated[3] = {'a', 'b', 'c'};  // no terminator: reading past n would be caught by ASan
  KorString s("x");
  s.NAppendText(unterminated, 3);
  EXPECT_STREQ("xabc", s.GetStringPointer());
}

TEST(TextEdit, AppendChar) {
  KorString s("xy");
  EXPECT_EQ(1, s.AppendChar('a'));
  EXPECT_STREQ("xya", s.GetStringPointer());
  EXPECT_EQ(1, s.AppendChar(0));
  EXPECT_STREQ("xya", s.GetStringPointer());
  // Appending the zero character to a string with no block must not allocate one: GetAllocLen
  // stays 0.
  KorString empty;
  empty.AppendChar(0);
  EXPECT_EQ(0u, empty.GetAllocLen());
}

TEST(TextEdit, AppendsGrowByAFifthAndThenWorkInPlace) {
  KorString s;
  s.AppendText(const_cast<char*>(std::string(30, 'a').c_str()));
  // 30 characters is more than 20, so the capacity is 30 + 30/5 + 1 = 37.
  EXPECT_EQ(37u, s.GetAllocLen());
  char* block = s.GetStringPointer();
  // The probe is installed after the first append, so requests() counts only the heap calls made
  // by the appends below.
  HeapProbe heap;
  s.AppendText(const_cast<char*>("bcdef"));
  EXPECT_EQ(0, HeapProbe::requests());
  EXPECT_EQ(block, s.GetStringPointer());
  EXPECT_EQ(std::string(30, 'a') + "bcdef", s.GetStringPointer());
  s.AppendText(const_cast<char*>("g"));  // 36 characters still fit capacity 37
  EXPECT_EQ(0, HeapProbe::requests());
  s.AppendText(const_cast<char*>("h"));  // 37 do not: 37 + 7 + 1
  EXPECT_EQ(45u, s.GetAllocLen());
}

TEST(TextEdit, Insert) {
  struct Case {
    const char* before;
    const char* text;
    long pos;
    const char* after;
  } cases[] = {
      {"abc", "XY", 0, "XYabc"},
      {"abc", "XY", 1, "aXYbc"},
      {"abc", "XY", 3, "abcXY"},
      {"abc", "XY", -5, "XYabc"},
      {"abc", "XY", 99, "abcXY"},  // cut into the text
      {nullptr, "XY", 7, "XY"},
      {"abc", "", 1, "abc"},
      {"abc", nullptr, 1, "abc"},
      {"0123456789012345678901234", "XY", 10, "0123456789XY012345678901234"},  // long, in place
      {"abcdefghij", "0123456789abcdef", 5, "abcde0123456789abcdeffghij"},     // grows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Show(c.before)) + " <- " + Show(c.text) + " at " +
                 std::to_string(c.pos));
    KorString s(c.before);
    // Only the 25-character case has a capacity over 20 (25 + 5 + 1 = 31), so only it is widened
    // to 40 and takes the in-place path; the 10-character case keeps capacity 11 and has to grow.
    if (s.GetAllocLen() > 20) s.Alloc(40, 1, 1);  // room to insert without a new block
    EXPECT_EQ(1, s.InsertText(const_cast<char*>(c.text), c.pos));
    EXPECT_STREQ(c.after, s.GetStringPointer());
  }
}

TEST(TextEdit, Delete) {
  struct Case {
    long pos, count;
    const char* after;
  } cases[] = {{1, 2, "hlo"},    {3, 2, "hel"},   {3, 3, "hello"}, {0, 5, ""},
               {-1, 1, "hello"}, {0, 0, "hello"}, {5, 1, "hello"}, {0, -1, "hello"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pos) + "," + std::to_string(c.count));
    KorString s("hello");
    s.DeleteText(c.pos, c.count);
    EXPECT_STREQ(c.after, s.GetStringPointer());
    // Deleting every character must also release the block, not only empty the text.
    if (!*c.after) {
      EXPECT_EQ(0u, s.GetAllocLen());
    }
  }
  KorString empty;
  empty.DeleteText(0, 1);
  EXPECT_EQ(0u, empty.GetAllocLen());
}

TEST(TextEdit, DeleteKeepsTheBlock) {
  KorString s(std::string(30, 'z').c_str());
  s.DeleteText(0, 29);
  EXPECT_STREQ("z", s.GetStringPointer());
  // The block sized for 30 characters (30 + 6 + 1) is kept after the text shrinks to one
  // character.
  EXPECT_EQ(37u, s.GetAllocLen());
}

TEST(TextEdit, SetBlockHoldsEveryByte) {
  KorString s;
  char bytes[] = {0x41, 0x00, 0x42, 0x43};
  EXPECT_EQ(1, s.SetBlock(bytes, 4));
  EXPECT_STREQ("A", s.GetStringPointer());
  // All four bytes are kept, including the inner zero, and a terminator follows them; five bytes
  // are compared for that reason.
  EXPECT_EQ(0, std::memcmp(s.GetStringPointer(), "A\0BC\0", 5));

  EXPECT_EQ(1, s.SetBlock(bytes, 0));
  EXPECT_EQ(0u, s.GetAllocLen());
  s.SetText("text");
  // A null source empties the string and drops its block, just as a zero length does above.
  EXPECT_EQ(1, s.SetBlock(nullptr, 4));
  EXPECT_EQ(0u, s.GetAllocLen());
}

// Arguments that point into the string itself read as if copied before the call, in place
// and when the block has to grow.
TEST(TextEdit, ArgumentsInsideTheString) {
  KorString a("abcdef");
  // "abcdef" has capacity 7, so appending its own six characters needs a larger block while the
  // argument is still being read from the old one.
  a.AppendText(a.GetStringPointer());
  EXPECT_STREQ("abcdefabcdef", a.GetStringPointer());

  KorString b("abcdef");
  // With capacity 40 the suffix "cdef" is appended in place, reading from the same block it writes
  // into.
  b.Alloc(40, 1, 1);
  b.AppendText(b.GetStringPointer() + 2);
  EXPECT_STREQ("abcdefcdef", b.GetStringPointer());

  KorString c("abcdef");
  c.NAppendText(c.GetStringPointer() + 1, 2);
  EXPECT_STREQ("abcdefbc", c.GetStringPointer());

  for (unsigned int room : {0u, 40u}) {
    SCOPED_TRACE(room);
    KorString d("abcdef");
    if (room) d.Alloc(room, 1, 1);
    // "def" goes in at position 1: "a" + "def" + "bcdef".
    d.InsertText(d.GetStringPointer() + 3, 1);
    EXPECT_STREQ("adefbcdef", d.GetStringPointer());
    KorString e("abcdef");
    if (room) e.Alloc(room, 1, 1);
    // The whole text goes in at position 3: "abc" + "abcdef" + "def".
    e.InsertText(e.GetStringPointer(), 3);
    EXPECT_STREQ("abcabcdefdef", e.GetStringPointer());
  }

  KorString f("hello world");
  // The source starts inside the block that SetBlock replaces.
  f.SetBlock(f.GetStringPointer() + 6, 5);
  EXPECT_STREQ("world", f.GetStringPointer());

  // Bytes held after a zero, longer than the text before it: the block must be replaced
  // while they are read.
  KorString held;
  char bytes[] = {'A', 0, 'l', 'o', 'n', 'g', 'e', 'r', ' ', 't', 'a', 'i', 'l'};
  held.SetBlock(bytes, sizeof bytes);
  held.SetText(held.GetStringPointer() + 2);
  EXPECT_STREQ("longer tail", held.GetStringPointer());
}

TEST(TextEdit, OutOfMemoryLeavesEmptyStringsAndLeaksNothing) {
  KorString s("abc");
  KorString t("0123456789");
  KorString u("0123456789");
  HeapProbe heap;
  HeapProbe::failAll() = true;
  EXPECT_EQ(1, s.AppendText(const_cast<char*>("defg")));
  EXPECT_EQ(0u, s.GetAllocLen());
  EXPECT_EQ(1, t.InsertText(const_cast<char*>("XYZ"), 2));
  EXPECT_EQ(0u, t.GetAllocLen());
  char bytes[] = "0123456789abcdef";
  EXPECT_EQ(1, u.SetBlock(bytes, 16));
  EXPECT_EQ(0u, u.GetAllocLen());
}

TEST(TextEdit, VSize) {
  struct Case {
    const char* text;
    int lines;
  } cases[] = {{"", 0},     {"abc", 1},  {"a\r\nb", 2}, {"a\r\nb\r\n", 3},
               {"a\nb", 1}, {"a\rb", 1}, {"\r\n", 2},   {"\n\r", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    KorString s(c.text);
    EXPECT_EQ(c.lines, s.VSize());
  }
  // The size constructor gives a block but no text, which still counts as zero lines.
  KorString blockButEmpty(30u);
  EXPECT_EQ(0, blockButEmpty.VSize());
}

}  // namespace
