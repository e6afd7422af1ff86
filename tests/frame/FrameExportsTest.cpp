// FrameExportsTest.cpp - byte reversal, the resource-string ring and file names from paths.
#include <korutil/KorFrame.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/PlatformStrings.h"
#include "support/ScopedOps.h"

namespace {

// A zero flag leaves the bytes alone at any length; any other flag, 1 or -5, reverses the first
// length bytes; a length of 1, 0 or below changes nothing.
TEST(FrameSwap, ReversesWholeFields) {
  struct Case {
    int flag;
    std::vector<unsigned char> before;
    int length;
    std::vector<unsigned char> after;
  } cases[] = {
      {0, {1, 2, 3, 4}, 4, {1, 2, 3, 4}},
      {0, {1, 2, 3, 4}, -3, {1, 2, 3, 4}},
      {1, {1, 2, 3, 4}, 4, {4, 3, 2, 1}},
      {-5, {1, 2}, 2, {2, 1}},
      {1, {1, 2, 3}, 3, {3, 2, 1}},
      {1, {1, 2, 3, 4, 5, 6, 7, 8}, 8, {8, 7, 6, 5, 4, 3, 2, 1}},
      {1, {1, 2, 3, 4}, 1, {1, 2, 3, 4}},
      {1, {1, 2, 3, 4}, 0, {1, 2, 3, 4}},
      {1, {1, 2, 3, 4}, -4, {1, 2, 3, 4}},
      {1, {1, 2, 3, 4}, 2, {2, 1, 3, 4}},  // only the bytes of the field move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flag) + " length " + std::to_string(c.length));
    std::vector<unsigned char> bytes = c.before;
    KorUtilSwap(c.flag, bytes.data(), c.length);
    EXPECT_EQ(c.after, bytes);
  }
}

// The first swap must change the bytes, or getting the value back would prove nothing.
TEST(FrameSwap, TwiceGivesBackTheField) {
  double value = 1234.5678;
  double copy = value;
  KorUtilSwap(1, &copy, sizeof copy);
  EXPECT_NE(0, std::memcmp(&value, &copy, sizeof copy));
  KorUtilSwap(1, &copy, sizeof copy);
  EXPECT_EQ(value, copy);
}

// A string table in memory: entry id holds "text <id>"; 500 holds a 300-character text.
int TableLoad(HINSTANCE, UINT id, char* buffer, int size) {
  // The terminator goes in first so that entry 404, which returns 0, reads as empty; snprintf
  // keeps at most size - 1 characters.
  buffer[0] = 0;
  if (id == 404) return 0;
  std::string text = id == 500 ? std::string(300, 'L') : "text " + std::to_string(id);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
  return static_cast<int>(std::strlen(buffer));
}

// Of eleven calls, the first ten give different buffers and the eleventh reuses the first, so slot
// 1 still holds "text 2".
TEST(FrameStrings, RingOfTenBuffers) {
  ScopedOps<KorStringOps> strings(KorPlatformStrings());
  strings->load = TableLoad;
  std::vector<char*> seen;
  for (UINT id = 1; id <= 11; ++id) seen.push_back(KorUtilString(nullptr, id));
  for (int i = 0; i < 10; ++i)
    for (int j = i + 1; j < 10; ++j) EXPECT_NE(seen[i], seen[j]) << i << " " << j;
  EXPECT_EQ(seen[0], seen[10]);
  EXPECT_STREQ("text 11", seen[10]);
  EXPECT_STREQ("text 2", seen[1]) << "a text stays valid for ten further calls";

  // This twelfth call takes the second slot, the one seen[1] points to.
  char* missing = KorUtilString(nullptr, 404);
  EXPECT_EQ(seen[1], missing) << "a missing entry still advances the ring";
  EXPECT_STREQ("", missing);

  char* cut = KorUtilString(nullptr, 500);
  EXPECT_EQ(std::string(259, 'L'), cut);
}

#ifndef _WIN32
}  // namespace
#include <korutil/KorPosix.h>
namespace {

// Texts are kept per module handle: another handle sees none, null empties a text, clearing drops
// all of a handle's texts, and long ones are cut to 259 characters.
TEST(FrameStrings, RegisteredTablesOnLinux) {
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x4242);
  KorPosixSetString(module, 1, "first");
  KorPosixSetString(module, 2, std::string(400, 'p').c_str());
  EXPECT_STREQ("first", KorUtilString(module, 1));
  EXPECT_EQ(std::string(259, 'p'), KorUtilString(module, 2));
  EXPECT_STREQ("", KorUtilString(reinterpret_cast<HINSTANCE>(0x4243), 1));
  KorPosixSetString(module, 1, nullptr);
  EXPECT_STREQ("", KorUtilString(module, 1));
  KorPosixClearStrings(module);
  EXPECT_STREQ("", KorUtilString(module, 2));
}
#endif

// The result points past the last backslash, or past the colon in "C:file.txt"; a forward slash
// does not split, and in "a:b\c:d" the later colon is not a split.
TEST(FrameFileFromPath, FindsTheFileName) {
  struct Case {
    const char* path;
    int offset;  // where the result points
  } cases[] = {
      {"C:\\dir\\file.txt", 7}, {"C:file.txt", 2}, {"file.txt", 0}, {"dir/file.txt", 0},
      {"C:\\dir\\", 7},         {"", 0},           {"a:b\\c:d", 4}, {"\\\\server\\share\\x", 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string path = c.path;
    char* result = KorUtilFileFromPath(&path[0]);
    EXPECT_EQ(&path[0] + c.offset, result);
  }
}

}  // namespace
