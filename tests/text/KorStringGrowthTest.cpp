// KorStringGrowthTest.cpp - long blocks that grow by resizing keep texts and capacities.
//
// A long block that an edit outgrows is resized through the heap's reallocate, unless the
// edit's argument lies in the block itself. Texts, capacities (a fifth more than the text),
// return values and failures must be what a fresh block and a copy give.
#include <korutil/KorString.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "support/HeapProbe.h"

namespace {

char* C(const char* text) { return const_cast<char*>(text); }

// The capacity a string grows to for a text of `length` characters.
unsigned int Grown(std::size_t length) {
  return static_cast<unsigned int>(length <= 20 ? length + 1 : length + length / 5 + 1);
}

// Bytes that show where each one came from, so a misplaced or lost byte shows.
std::string Piece(std::mt19937& rng, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += static_cast<char>('!' + rng() % 90);
  return s;
}

// Random appends and inserts on a long string, beside a std::string and the capacity rule.
// Every growth is one reallocation, and the string holds one block throughout.
TEST(TextGrowth, ResizedBlocksFollowTheModel) {
  std::mt19937 rng(20261212);
  HeapProbe heap;
  {
    std::string model(30, 'a');
    KorString s(model.c_str());
    unsigned int capacity = Grown(model.size());
    ASSERT_EQ(capacity, s.GetAllocLen());
    int growths = 0;
    for (int step = 0; step < 3000; ++step) {
      const std::size_t count = rng() % 3 == 0 ? rng() % 200 : rng() % 8;
      const std::string piece = Piece(rng, count);
      switch (rng() % 4) {
        case 0:
          ASSERT_EQ(1, s.AppendText(C(piece.c_str())));
          model += piece;
          break;
        case 1: {
          // Characters past n (and past a zero) must not come along.
          const std::string withTail = piece + std::string("\0tail", 5);
          const int n = static_cast<int>(rng() % (count + 3));
          ASSERT_EQ(1, s.NAppendText(C(withTail.c_str()), n));
          model += piece.substr(0, static_cast<std::size_t>(n));
          break;
        }
        case 2:
          ASSERT_EQ(1, s.AppendChar(static_cast<char>('A' + step % 26)));
          model += static_cast<char>('A' + step % 26);
          break;
        default: {
          const long pos = static_cast<long>(rng() % (model.size() + 2)) - 1;  // -1 .. past the end
          ASSERT_EQ(1, s.InsertText(C(piece.c_str()), pos));
          const std::size_t at =
              pos < 0 ? 0 : std::min(static_cast<std::size_t>(pos), model.size());
          model.insert(at, piece);
        }
      }
      if (model.size() >= capacity) {
        capacity = Grown(model.size());
        ++growths;
      }
      ASSERT_EQ(capacity, s.GetAllocLen()) << "step " << step;
      ASSERT_EQ(model, s.GetStringPointer()) << "step " << step;
    }
    EXPECT_GT(growths, 20);
    EXPECT_EQ(growths, HeapProbe::reallocations());
    EXPECT_EQ(1, HeapProbe::held());
  }
  EXPECT_EQ(0, HeapProbe::held());
}

// Megabytes of appends, so the large blocks move between mappings; and Alloc keeping the text.
TEST(TextGrowth, LargeBlocksAndAllocKeep) {
  std::mt19937 rng(7);
  const std::string chunk = Piece(rng, 4093);
  KorString s(chunk.c_str());
  std::size_t length = chunk.size();
  unsigned int capacity = Grown(length);
  while (length < (6u << 20)) {
    s.AppendText(C(chunk.c_str()));
    length += chunk.size();
    if (length >= capacity) capacity = Grown(length);
    ASSERT_EQ(capacity, s.GetAllocLen());
  }
  const char* text = s.GetStringPointer();
  ASSERT_EQ(length, std::strlen(text));
  for (std::size_t at = 0; at < length; at += chunk.size())
    ASSERT_EQ(0, std::memcmp(text + at, chunk.data(), chunk.size())) << at;

  // Alloc with keep: larger keeps the whole text, smaller cuts it to capacity - 1.
  KorString t(chunk.c_str());
  EXPECT_EQ(100000u, t.Alloc(100000, 1, 1));
  EXPECT_EQ(100000u, t.GetAllocLen());
  EXPECT_EQ(chunk, t.GetStringPointer());
  t.AppendText(C("+"));
  EXPECT_EQ(chunk + "+", t.GetStringPointer());
  EXPECT_EQ(1000u, t.Alloc(1000, 1, 1));
  EXPECT_EQ(1000u, t.GetAllocLen());
  EXPECT_EQ(chunk.substr(0, 999), t.GetStringPointer());
  t.AppendText(C(chunk.c_str()));
  EXPECT_EQ(chunk.substr(0, 999) + chunk, t.GetStringPointer());
  EXPECT_EQ(Grown(999 + chunk.size()), t.GetAllocLen());
}

// A refused growth leaves the string without block, returns what a refused allocation
// returns, and gives the old block back.
TEST(TextGrowth, RefusedResizeLeavesEmptyStringAndNothingHeld) {
  struct Case {
    const char* name;
    int (*edit)(KorString&);  // the edit's return value
    int result;
  } cases[] = {
      {"AppendText", [](KorString& s) { return s.AppendText(C("0123456789")); }, 1},
      {"NAppendText", [](KorString& s) { return s.NAppendText(C("0123456789"), 10); }, 1},
      {"AppendChar", [](KorString& s) { return s.AppendChar('x'); }, 1},
      {"InsertText", [](KorString& s) { return s.InsertText(C("0123456789"), 4); }, 1},
      {"Alloc keep", [](KorString& s) { return static_cast<int>(s.Alloc(500, 1, 1)); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapProbe heap;
    KorString s(std::string(36, 'k').c_str());  // capacity 44
    while (s.GetAllocLen() - 1 > std::strlen(s.GetStringPointer())) s.AppendChar('k');
    ASSERT_EQ(44u, s.GetAllocLen());  // full: the next character makes it grow
    ASSERT_EQ(1, HeapProbe::held());
    HeapProbe::failAll() = true;
    EXPECT_EQ(c.result, c.edit(s));
    EXPECT_EQ(1, HeapProbe::reallocations());
    EXPECT_EQ(0u, s.GetAllocLen());
    EXPECT_STREQ("", s.GetStringPointer());
    EXPECT_EQ(0, HeapProbe::held());
    HeapProbe::failAll() = false;
    s.AppendText(C("again"));  // usable afterwards
    EXPECT_STREQ("again", s.GetStringPointer());
  }
}

// Arguments inside the string's own block, when it has to grow, are read before the old
// block goes: they take a fresh block and a copy, never a resize.
TEST(TextGrowth, OwnTextAsArgumentWhenTheBlockGrows) {
  const std::string base = "0123456789abcdefghijklmnopqrstuvwxyz";  // 36: capacity 44
  struct Case {
    const char* name;
    void (*edit)(KorString&);
    std::string model;
  } cases[] = {
      {"AppendText whole", [](KorString& s) { s.AppendText(s.GetStringPointer()); }, base + base},
      {"AppendText suffix", [](KorString& s) { s.AppendText(s.GetStringPointer() + 26); },
       base + base.substr(26)},
      {"NAppendText", [](KorString& s) { s.NAppendText(s.GetStringPointer() + 3, 10); },
       base + base.substr(3, 10)},
      {"InsertText", [](KorString& s) { s.InsertText(s.GetStringPointer() + 20, 5); },
       base.substr(0, 5) + base.substr(20) + base.substr(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KorString s(base.c_str());
    ASSERT_EQ(44u, s.GetAllocLen());
    HeapProbe heap;
    c.edit(s);
    EXPECT_EQ(c.model, s.GetStringPointer());
    EXPECT_EQ(Grown(c.model.size()), s.GetAllocLen());
    EXPECT_EQ(0, HeapProbe::reallocations());
    EXPECT_EQ(0, HeapProbe::held());  // one block taken, the old one given back
    s.AppendText(C("!"));
    EXPECT_EQ(c.model + "!", s.GetStringPointer());
  }
}

}  // namespace
