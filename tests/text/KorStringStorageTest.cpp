// KorStringStorageTest.cpp - blocks, capacities, assignment and comparison of KorString.
#include <korutil/KorString.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/HeapProbe.h"

namespace {

// A default string, one built from a null pointer and one built from "" all end with capacity 0
// and no block, yet operator char* still yields a readable zero byte. Callers can therefore read
// the text without a null check.
TEST(TextStorage, StringsWithoutBlock) {
  KorString byDefault;
  KorString fromNull(static_cast<const char*>(nullptr));
  KorString fromEmpty("");
  for (KorString* s : {&byDefault, &fromNull, &fromEmpty}) {
    EXPECT_EQ(0u, s->GetAllocLen());
    EXPECT_EQ(1, s->Empty());
    EXPECT_STREQ("", s->GetStringPointer());
    char* text = *s;
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(0, text[0]);
  }
  // A caller that wrote into the shared empty buffer cannot make a later empty string non-empty.
  char* shared = byDefault;
  shared[0] = 'x';
  EXPECT_EQ(0, static_cast<char*>(fromNull)[0]);
}

// The cases straddle the switch from short to long blocks. 19 characters give a short block of
// capacity 20 that asks the heap for 21 bytes. 20 characters give a long block of capacity 21 that
// asks for 32 bytes. Lengths 21 and 100 show the long capacity growing to 26 and 121.
TEST(TextStorage, BlockSizesFollowTheTextLength) {
  struct Case {
    std::size_t length;
    unsigned int capacity;
    // Bytes asked of the heap: capacity + 1 short; + 11 long (5 header bytes, 6 after the text).
    std::size_t requested;
  } cases[] = {{1, 2, 3}, {19, 20, 21}, {20, 21, 32}, {21, 26, 37}, {100, 121, 132}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    HeapProbe heap;
    KorString s(std::string(c.length, 'a').c_str());
    EXPECT_EQ(c.capacity, s.GetAllocLen());
    EXPECT_EQ(c.requested, HeapProbe::lastSize());
    EXPECT_EQ(std::string(c.length, 'a'), s.GetStringPointer());
  }
}

// Asked capacities below 21 are raised to 21, while 21 and above are kept exactly (100 stays 100).
// Every result is a long block asking capacity + 11 bytes, holding an empty text.
TEST(TextStorage, CapacityConstructorGivesLongBlock) {
  struct Case {
    unsigned int asked, capacity;
  } cases[] = {{0, 21}, {5, 21}, {20, 21}, {21, 21}, {100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    HeapProbe heap;
    KorString s(c.asked);
    EXPECT_EQ(c.capacity, s.GetAllocLen());
    EXPECT_EQ(c.capacity + 11u, HeapProbe::lastSize());
    EXPECT_EQ(1, s.Empty());
    EXPECT_STREQ("", s.GetStringPointer());
  }
}

// A short block reports the text length + 1 as its capacity: 4 for "abc", then 3 for "ab". A
// shorter SetText rewrites it in place.
TEST(TextStorage, ShortBlockReportsTextLengthAndIsReused) {
  KorString s("abc");
  EXPECT_EQ(4u, s.GetAllocLen());
  char* block = s.GetStringPointer();
  // The probe is created after s is built, so requests() below can only count what SetText asks
  // for.
  HeapProbe heap;
  s.SetText("ab");
  EXPECT_EQ(3u, s.GetAllocLen());
  EXPECT_EQ(block, s.GetStringPointer());
  EXPECT_EQ(0, HeapProbe::requests());
}

// Unlike a short block, a long block reports a fixed capacity: 30 characters give 37. That
// capacity and the block pointer survive a shorter SetText.
TEST(TextStorage, LongBlockKeepsItsCapacity) {
  KorString s(std::string(30, 'x').c_str());
  ASSERT_EQ(37u, s.GetAllocLen());
  char* block = s.GetStringPointer();
  s.SetText("short");
  EXPECT_EQ(37u, s.GetAllocLen());
  EXPECT_EQ(block, s.GetStringPointer());
  EXPECT_STREQ("short", s.GetStringPointer());
}

// SetText with "" or null drops even a long block, so capacity falls to 0.
TEST(TextStorage, EmptyOrNullTextReleasesTheBlock) {
  for (const char* text : {"", static_cast<const char*>(nullptr)}) {
    KorString s(std::string(40, 'x').c_str());
    s.SetText(text);
    EXPECT_EQ(0u, s.GetAllocLen());
    EXPECT_EQ(1, s.Empty());
  }
}

// A size that differs from the current capacity reallocates. With keep 1 this cuts the text to
// size - 1 characters ("hello world" into 5 gives "hell"). With keep 0 it empties the text. A size
// equal to the capacity ("hello" has 6) changes nothing, and size 0 always releases.
TEST(TextStorage, Alloc) {
  struct Case {
    const char* before;
    unsigned int size;
    int keep;
    unsigned int result;
    const char* after;
    unsigned int capacity;
  } cases[] = {
      {"hello world", 5, 1, 5, "hell", 5},  // short block: capacity reads back as length + 1
      {"hello", 30, 1, 30, "hello", 30},   {"hello", 30, 0, 30, "", 30},
      {"hello", 6, 0, 6, "hello", 6},  // same capacity: nothing changes, text stays
      {"hello", 0, 1, 0, "", 0},           {nullptr, 25, 1, 25, "", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "(null)") + " size " + std::to_string(c.size));
    KorString s(c.before);
    EXPECT_EQ(c.result, s.Alloc(c.size, c.keep, 1));
    EXPECT_STREQ(c.after, s.GetStringPointer());
    EXPECT_EQ(c.capacity, s.GetAllocLen());
  }
}

// Matching capacity leaves a long block alone too, including text that was written through the
// pointer rather than through SetText.
TEST(TextStorage, AllocSameLongCapacityKeepsText) {
  KorString s(50u);
  std::strcpy(s, "written through the pointer");
  EXPECT_EQ(50u, s.Alloc(50, 0, 1));
  EXPECT_STREQ("written through the pointer", s.GetStringPointer());
}

// A zero size releases the block even when the third argument is 0.
TEST(TextStorage, AllocZeroReleasesEvenWithoutFree) {
  KorString s("hello");
  EXPECT_EQ(0u, s.Alloc(0, 1, 0));
  EXPECT_EQ(0u, s.GetAllocLen());  // a leak here would show under LeakSanitizer
}

// Once every heap request fails, Alloc returns 0 and leaves no block. Later SetText calls and
// assignments then return 1 but leave the string empty, and the capacity constructor also yields
// capacity 0.
TEST(TextStorage, FailedAllocationLeavesStringEmpty) {
  KorString s("some text that is longer than twenty");
  HeapProbe heap;
  HeapProbe::failAll() = true;
  EXPECT_EQ(0u, s.Alloc(100, 1, 1));
  EXPECT_EQ(0u, s.GetAllocLen());
  s = "again";  // SetText still reports success
  EXPECT_EQ(1, s.Empty());
  EXPECT_EQ(1, s.SetText("and again"));
  EXPECT_EQ(1, s.Empty());
  KorString big(200u);
  EXPECT_EQ(0u, big.GetAllocLen());
}

// Comparing with a null pointer gives 0 even for an empty string, while "" matches. A long block
// holding no text equals a string with no block. Comparison is case-sensitive.
TEST(TextStorage, Comparison) {
  KorString empty;
  KorString abc("abc");
  KorString other("abc");
  KorString upper("ABC");
  KorString blockButEmpty(30u);
  EXPECT_EQ(0, empty == static_cast<const char*>(nullptr));
  EXPECT_EQ(0, abc == static_cast<const char*>(nullptr));
  EXPECT_EQ(1, empty == "");
  EXPECT_EQ(1, abc == "abc");
  EXPECT_EQ(0, abc == "abcd");
  EXPECT_EQ(1, abc == other);
  EXPECT_EQ(0, abc == upper);
  EXPECT_EQ(1, empty == blockButEmpty);
  EXPECT_EQ(0, empty == abc);
}

// Copies and assigned strings keep their own text after the source changes. Assigning an empty
// string releases the block. Self-assignment and SetText from the string's own pointer keep the
// same block and text.
TEST(TextStorage, AssignmentAndCopies) {
  KorString source("a text of more than twenty characters");
  KorString copy(source);
  KorString assigned("x");
  assigned = source;
  source.SetText("changed");
  EXPECT_STREQ("a text of more than twenty characters", copy.GetStringPointer());
  EXPECT_STREQ("a text of more than twenty characters", assigned.GetStringPointer());

  KorString empty;
  assigned = empty;
  EXPECT_EQ(0u, assigned.GetAllocLen());

  char* block = copy.GetStringPointer();
  copy = copy;
  copy.SetText(copy.GetStringPointer());
  EXPECT_EQ(block, copy.GetStringPointer());
  EXPECT_STREQ("a text of more than twenty characters", copy.GetStringPointer());

  copy = "plain";
  EXPECT_STREQ("plain", copy.GetStringPointer());
}

// The source lies inside the block being rewritten, starting 6 bytes in.
TEST(TextStorage, SetTextFromOwnText) {
  KorString s("hello world");
  s.SetText(s.GetStringPointer() + 6);
  EXPECT_STREQ("world", s.GetStringPointer());
}

}  // namespace
