// KorStringShortAppendTest.cpp - AppendText's in-place route for short texts.
//
// The route measures a text a word (or vector) at a time, reading up to a word past its
// terminator but never into the next page, and copies it with two moves that may overlap.
// It must give the length strlen gives, never fault at a page end, write exactly the text and
// its terminator (bytes further on in the block stay), and leave every other text to the
// general path.
#include <korutil/KorString.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/PageEnd.h"
#include "text/StringBlock.h"

namespace {

char* C(const char* text) { return const_cast<char*>(text); }

// A text of `count` characters that shows where each one came from.
std::string Text(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

typedef bool (*LengthRoute)(const char*, std::size_t&);

struct Route {
  const char* name;
  LengthRoute measure;
};

std::vector<Route> Routes() {
  std::vector<Route> routes = {{"words", KorShortTextLengthByWords}};
#if defined(__SSE2__)
  routes.push_back({"vectors", KorShortTextLengthByVectors});
#endif
  return routes;
}

// Texts of 0 to 40 characters at every offset from a 64-byte boundary, with bytes other than
// zero after them: each route gives strlen's length below 32 characters and turns the rest
// down.
TEST(TextShortAppend, RoutesMeasureLikeStrlen) {
  alignas(64) char buffer[128];
  for (const Route& route : Routes()) {
    for (std::size_t count = 0; count <= 40; ++count) {
      for (std::size_t offset = 0; offset < 16; ++offset) {
        SCOPED_TRACE(std::string(route.name) + ": " + std::to_string(count) + " at " +
                     std::to_string(offset));
        std::memset(buffer, 'x', sizeof buffer);
        std::memcpy(buffer + offset, Text(count).c_str(), count + 1);
        std::size_t length = 999;
        const bool taken = route.measure(buffer + offset, length);
        EXPECT_EQ(count < kKorShortText, taken);
        if (taken) {
          EXPECT_EQ(count, length);
        }
      }
    }
  }
}

// Appends into a block of capacity 60 with 0 to 59 characters, of texts of 0 to 40
// characters: in place (capacity kept) whenever the text fits, through a new block otherwise.
// The block is filled from SetBlock with 'Z' past the text, which an in-place append must
// leave alone beyond its own terminator.
TEST(TextShortAppend, AppendsAroundAFullBlock) {
  const unsigned int capacity = 60;
  for (std::size_t length = 0; length < capacity; ++length) {
    for (std::size_t count = 0; count <= 40; ++count) {
      SCOPED_TRACE(std::to_string(length) + " + " + std::to_string(count));
      std::string bytes(capacity - 1, 'Z');  // the most SetBlock keeps in this capacity
      for (std::size_t i = 0; i < length; ++i) bytes[i] = 'o';
      if (length < bytes.size()) bytes[length] = 0;
      KorString s;
      s.Alloc(capacity, 0, 1);
      s.SetBlock(C(bytes.data()), static_cast<int>(bytes.size()));
      ASSERT_EQ(capacity, s.GetAllocLen());
      const std::string piece = Text(count);
      ASSERT_EQ(1, s.AppendText(C(piece.c_str())));
      const std::string model = std::string(length, 'o') + piece;
      const char* text = s.GetStringPointer();
      EXPECT_EQ(model, text);
      const std::size_t total = length + count;
      if (total < capacity) {
        EXPECT_EQ(capacity, s.GetAllocLen());
        // The bytes after the new terminator are still the ones SetBlock put there.
        for (std::size_t i = total + 1; i < bytes.size(); ++i)
          ASSERT_EQ('Z', text[i]) << "byte " << i;
      } else {
        EXPECT_EQ(total + total / 5 + 1, s.GetAllocLen());
      }
      // The stored length is right: the next append lands after the text.
      s.AppendText(C("#"));
      EXPECT_EQ(model + "#", s.GetStringPointer());
    }
  }
}

// Parts of the string's own text, and of the bytes past its terminator, appended in place:
// read as if copied before the call, also where the copy overwrites what it reads.
TEST(TextShortAppend, TextInsideTheBlock) {
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t from = 0; from <= length; ++from) {
      SCOPED_TRACE(std::to_string(length) + " from " + std::to_string(from));
      const std::string start = Text(length);
      KorString s(200u);
      s.SetText(start.c_str());
      s.AppendText(s.GetStringPointer() + from);
      EXPECT_EQ(start + start.substr(from), s.GetStringPointer());
      s.AppendText(C("#"));
      EXPECT_EQ(start + start.substr(from) + "#", s.GetStringPointer());
    }
  }
  // A text that begins past the terminator, inside the capacity, in bytes that SetBlock put.
  const std::string bytes = std::string("ab\0", 3) + "tail" + std::string(30, '\0');
  KorString s;
  s.SetBlock(C(bytes.data()), static_cast<int>(bytes.size()));
  s.AppendText(s.GetStringPointer() + 3);
  EXPECT_EQ("abtail", std::string(s.GetStringPointer()));
}

#ifndef _WIN32
// Two pages, the second inaccessible: a read past the first one faults.
class TextShortAppendPageEnd : public PageEndTest {};

// Texts of 0 to 40 characters ending 0 to 33 bytes before the inaccessible page: no route
// reads into it, a route that takes the text gives its length, one that would cross the end
// turns the text down, and AppendText appends it whichever way it goes.
TEST_F(TextShortAppendPageEnd, TextsEndingAtThePageEnd) {
  for (std::size_t count = 0; count <= 40; ++count) {
    const std::string piece = Text(count);
    for (std::size_t gap = 0; gap <= 33; ++gap) {
      SCOPED_TRACE(std::to_string(count) + " characters, " + std::to_string(gap) +
                   " bytes after them");
      const char* placed = Place(piece, gap, 'g');
      const std::size_t readable = count + 1 + gap;  // bytes from the text to the page end
      for (const Route& route : Routes()) {
        const std::size_t step = std::string(route.name) == "words" ? 8 : 16;
        std::size_t length = 999;
        const bool taken = route.measure(placed, length);
        // Taken exactly when the text is short and every step up to its terminator fits.
        const bool fits = count < kKorShortText && (count / step + 1) * step <= readable;
        EXPECT_EQ(fits, taken) << route.name;
        if (taken) {
          EXPECT_EQ(count, length) << route.name;
        }
      }
      KorString s(100u);
      s.SetText("start");
      s.AppendText(const_cast<char*>(placed));
      EXPECT_EQ("start" + piece, s.GetStringPointer());
      s.AppendText(C("#"));
      EXPECT_EQ("start" + piece + "#", s.GetStringPointer());
    }
  }
}
#else
TEST(TextShortAppendPageEnd, TextsEndingAtThePageEnd) {
  GTEST_SKIP() << "the inaccessible page is made with mmap and mprotect, which Windows lacks";
}
#endif

}  // namespace
