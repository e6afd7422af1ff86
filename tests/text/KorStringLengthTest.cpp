// KorStringLengthTest.cpp - the text length a long block remembers between edits never lies.
//
// Appends start from the length the block remembers. Every member that changes the text
// must leave that length right, and writes through operator char* (which may come at any
// later time) must make the next append measure the text again.
#include <korutil/KorSerDev.h>
#include <korutil/KorString.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace {

char* C(const char* text) { return const_cast<char*>(text); }

const std::string kLong = "a text of well over twenty characters";  // 37: a long block
const std::string kTail(50, 't');  // enough to make any block here grow

// Reads `bytes` through a device over a copy of them.
struct Stream {
  explicit Stream(const std::string& bytes)
      : data(bytes),
        device(&data[0], static_cast<long>(data.size()), static_cast<long>(data.size())) {}
  std::string data;
  KorMemSerDev device;
};

// After `edit` the text must equal `model`, and appends (in place, then growing the block)
// must land right after it.
void ExpectAppendsFollow(KorString& s, const std::string& model) {
  EXPECT_EQ(model, s.GetStringPointer());
  s.AppendText(C("#"));
  EXPECT_EQ(model + "#", s.GetStringPointer());
  s.AppendChar('$');
  s.NAppendText(C(kTail.c_str()), static_cast<int>(kTail.size()));
  EXPECT_EQ(model + "#$" + kTail, s.GetStringPointer());
}

TEST(TextLength, EveryEditLeavesTheRightLength) {
  struct Case {
    const char* name;
    std::function<void(KorString&)> edit;
    std::string model;
  } cases[] = {
      {"SetText shorter", [](KorString& s) { s.SetText("short"); }, "short"},
      {"SetText longer",
       [](KorString& s) { s.SetText("a longer text of forty characters, about"); },
       "a longer text of forty characters, about"},
      {"SetText own suffix", [](KorString& s) { s.SetText(s.GetStringPointer() + 7); },
       kLong.substr(7)},
      {"assignment", [](KorString& s) { s = KorString("other"); }, "other"},
      {"AppendText", [](KorString& s) { s.AppendText(C("xyz")); }, kLong + "xyz"},
      {"AppendText own text", [](KorString& s) { s.AppendText(s.GetStringPointer() + 30); },
       kLong + kLong.substr(30)},
      {"NAppendText", [](KorString& s) { s.NAppendText(C("abcdef"), 2); }, kLong + "ab"},
      {"AppendChar", [](KorString& s) { s.AppendChar('!'); }, kLong + "!"},
      {"InsertText", [](KorString& s) { s.InsertText(C("XY"), 3); },
       kLong.substr(0, 3) + "XY" + kLong.substr(3)},
      {"InsertText past the end", [](KorString& s) { s.InsertText(C("XY"), 999); }, kLong + "XY"},
      {"DeleteText", [](KorString& s) { s.DeleteText(2, 5); },
       kLong.substr(0, 2) + kLong.substr(7)},
      {"DeleteText whole", [](KorString& s) { s.DeleteText(0, static_cast<long>(kLong.size())); },
       ""},
      {"SetBlock inner zero", [](KorString& s) { s.SetBlock(C("A\0BC"), 4); }, "A"},
      {"SetBlock long, inner zero",
       [](KorString& s) { s.SetBlock(C("0123456789012345678901234\0tail bytes after"), 42); },
       "0123456789012345678901234"},
      {"SetBlock no zero",
       [](KorString& s) { s.SetBlock(C("bytes without any zero in them"), 12); }, "bytes withou"},
      {"Alloc keep, larger", [](KorString& s) { s.Alloc(200, 1, 1); }, kLong},
      {"Alloc keep, cut long", [](KorString& s) { s.Alloc(30, 1, 1); }, kLong.substr(0, 29)},
      {"Alloc keep, cut short", [](KorString& s) { s.Alloc(10, 1, 1); }, kLong.substr(0, 9)},
      {"Alloc empty", [](KorString& s) { s.Alloc(60, 0, 1); }, ""},
      {"Alloc same capacity", [](KorString& s) { s.Alloc(s.GetAllocLen(), 0, 1); }, kLong},
      {"Printf", [](KorString& s) { s.Printf("%d-%s", 7, "x"); }, "7-x"},
      {"long record, inner zero",
       [](KorString& s) {
         Stream in(std::string("\x05\0\0\0ab\0cd", 9));
         s.SetTextFromSerDev(&in.device);
       },
       "ab"},
      {"short record, inner zero",
       [](KorString& s) {
         Stream in(std::string("\x04xy\0z", 5));
         s.SetShortTextFromSerDev(&in.device);
       },
       "xy"},
      {"raw text cut short by the stream",
       [](KorString& s) {
         Stream in("abc");
         s.SetText(&in.device, 10);
       },
       "abc"},
  };
  // From a block with room to spare (edits in place) and from one the text just fits.
  for (unsigned int room : {0u, 80u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (room ? ", with room" : ", just fits"));
      KorString s(kLong.c_str());
      if (room) s.Alloc(room, 1, 1);
      c.edit(s);
      ExpectAppendsFollow(s, c.model);
    }
  }
}

// Writes through operator char*, made before or after further edits, are seen by the next
// append just as a measured text would be.
TEST(TextLength, WritesThroughThePointerAreSeen) {
  struct Case {
    const char* name;
    const char* start;
    std::function<std::string(KorString&)> write;  // returns the text it leaves
  } cases[] = {
      {"zero stored early", kLong.c_str(),
       [](KorString& s) {
         static_cast<char*>(s)[5] = 0;
         return kLong.substr(0, 5);
       }},
      {"characters over the terminator up to the capacity", kLong.c_str(),
       [](KorString& s) {
         char* text = s;
         const std::size_t last = s.GetAllocLen() - 1;
         for (std::size_t i = kLong.size(); i < last; ++i) text[i] = 'q';
         text[last] = 0;
         return kLong + std::string(last - kLong.size(), 'q');
       }},
      {"pointer taken before in-place appends, then shortened", kLong.c_str(),
       [](KorString& s) {
         char* text = s;
         s.AppendText(C("12"));
         s.AppendChar('3');
         s.NAppendText(C("45"), 1);
         text[3] = 0;
         return kLong.substr(0, 3);
       }},
      {"pointer taken before in-place appends, then lengthened", kLong.c_str(),
       [](KorString& s) {
         char* text = s;
         s.AppendText(C("12"));
         s.DeleteText(0, 1);
         const std::size_t length = kLong.size() + 1;
         text[length] = 'L';
         text[length + 1] = 'M';
         text[length + 2] = 0;
         return kLong.substr(1) + "12LM";
       }},
      {"pointer taken before SetText in place", kLong.c_str(),
       [](KorString& s) {
         char* text = s;
         s.SetText("replaced in place");
         text[8] = 0;
         return std::string("replaced");
       }},
      {"short block shortened", "abcdef",
       [](KorString& s) {
         static_cast<char*>(s)[2] = 0;
         return std::string("ab");
       }},
      {"written into a capacity block", nullptr,
       [](KorString& s) {
         std::strcpy(s, "written through the pointer");
         return std::string("written through the pointer");
       }},
      // Past the documented room: no terminator anywhere in the capacity. The text then
      // reads as the whole capacity, never past the block.
      {"no terminator inside the capacity", kLong.c_str(),
       [](KorString& s) {
         const std::size_t capacity = s.GetAllocLen();
         std::memset(static_cast<char*>(s), 'w', capacity);
         return std::string(capacity, 'w');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KorString s(c.start);
    if (!c.start) s.Alloc(60, 0, 1);
    const std::string model = c.write(s);
    ExpectAppendsFollow(s, model);
  }
}

// An append that just fits is done in place; one more character takes a new block.
TEST(TextLength, AppendsUpToTheLastByteOfTheCapacity) {
  const unsigned int capacity = 60;
  for (std::size_t length : {0u, 21u, 40u, 59u}) {
    for (std::size_t extra : {0u, 1u}) {
      const std::size_t room = capacity - 1 - length;
      for (std::size_t count : {room, room + extra, std::size_t{1}, std::size_t{31},
                                std::size_t{32}, std::size_t{33}}) {
        SCOPED_TRACE(std::to_string(length) + " + " + std::to_string(count));
        KorString s(capacity);
        s.SetText(std::string(length, 'o').c_str());
        const std::string piece(count, 'n');
        for (int how = 0; how < 2; ++how) {
          KorString t(s);
          t.Alloc(capacity, 1, 1);
          if (how == 0)
            t.AppendText(C(piece.c_str()));
          else
            t.NAppendText(C(piece.c_str()), static_cast<int>(count));
          const std::size_t total = length + count;
          EXPECT_EQ(std::string(length, 'o') + piece, t.GetStringPointer());
          EXPECT_EQ(total < capacity ? capacity : total + total / 5 + 1, t.GetAllocLen());
        }
      }
    }
  }
}

// The string's own text appended into a block with much room: read as if copied first, so
// the copy ends where the text ended before the call.
TEST(TextLength, OwnTextAppendedIntoARoomyBlock) {
  for (int offset : {0, 2, 5}) {
    SCOPED_TRACE(offset);
    KorString s;
    const std::string zeros(150, '\0');
    s.SetBlock(const_cast<char*>(zeros.data()),
               static_cast<int>(zeros.size()));  // zeros beyond the text
    s.SetText("abcdef");
    s.AppendText(s.GetStringPointer() + offset);
    EXPECT_EQ(
        std::string("abcdef") + std::string("abcdef").substr(static_cast<std::size_t>(offset)),
        s.GetStringPointer());
  }
}

// A long run of random edits and pointer writes against a std::string model.
TEST(TextLength, RandomEditsFollowTheModel) {
  std::mt19937 random(20261212);
  auto pick = [&](std::size_t n) { return n ? static_cast<std::size_t>(random() % n) : 0; };
  const char* pieces[] = {"a",
                          "rpm",
                          "Device 12",
                          "0123456789012345678901234567890",
                          ";",
                          "",
                          "a piece of text longer than thirty-two characters"};
  KorString s;
  std::string model;
  for (int step = 0; step < 4000; ++step) {
    const std::string piece = pieces[pick(7)];
    const std::size_t length = model.size();
    std::string what;
    switch (pick(10)) {
      case 0:
      case 1:
        what = "append";
        s.AppendText(C(piece.c_str()));
        model += piece;
        break;
      case 2:
        what = "char";
        s.AppendChar('c');
        model += 'c';
        break;
      case 3: {
        what = "insert";
        const std::size_t at = pick(length + 1);
        s.InsertText(C(piece.c_str()), static_cast<long>(at));
        model.insert(at, piece);
        break;
      }
      case 4: {
        what = "delete";
        const std::size_t at = pick(length + 1), count = pick(length - at + 1);
        s.DeleteText(static_cast<long>(at), static_cast<long>(count));
        if (count > 0) model.erase(at, count);
        break;
      }
      case 5: {
        what = "zero through the pointer";
        if (length == 0) break;
        const std::size_t at = pick(length);
        static_cast<char*>(s)[at] = 0;
        model.resize(at);
        break;
      }
      case 6: {
        what = "characters through the pointer";
        const std::size_t capacity = s.GetAllocLen();
        if (capacity < length + 2) break;
        const std::size_t end = length + 1 + pick(capacity - length - 1);  // at most capacity - 1
        char* text = s;
        for (std::size_t i = length; i < end; ++i) text[i] = 'p';
        text[end] = 0;
        model.append(end - length, 'p');
        break;
      }
      case 7: {
        what = "alloc";
        const unsigned int size = static_cast<unsigned int>(pick(90));
        const int keep = static_cast<int>(pick(2));
        const unsigned int capacity = s.GetAllocLen();
        s.Alloc(size, keep, 1);
        if (size == 0)
          model.clear();
        else if (size != capacity)
          model = keep ? model.substr(0, size - 1) : std::string();
        break;
      }
      case 8:
        what = "set";
        s.SetText(piece.c_str());
        model = piece;
        break;
      default: {
        what = "block";
        std::string bytes = piece + '\0' + "held";
        s.SetBlock(&bytes[0], static_cast<int>(bytes.size()));
        model = piece;
        break;
      }
    }
    ASSERT_EQ(model, s.GetStringPointer()) << "step " << step << ": " << what;
  }
}

}  // namespace
