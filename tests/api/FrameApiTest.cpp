// FrameApiTest.cpp - the shipped shared library: version, instance, resource strings, Printf.
#include <korutil/KorUtil.h>

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>

#include "ApiStrings.h"
#else
#include <dlfcn.h>
#include <korutil/KorPosix.h>
#endif

namespace {

TEST(ApiFrame, VersionWord) { EXPECT_EQ(0x01000000u, KorUtilVersion()); }

TEST(ApiFrame, InstanceIsTheLibraryItself) {
#ifdef _WIN32
  HINSTANCE expected = GetModuleHandleA("KorUtil.dll");
#else
  Dl_info info = {};
  // dladdr finds the shared object that contains KorUtilVersion. Its load base is the handle the
  // library is expected to report as its instance.
  ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&KorUtilVersion), &info));
  HINSTANCE expected = static_cast<HINSTANCE>(info.dli_fbase);
#endif
  ASSERT_NE(nullptr, expected);
  EXPECT_EQ(expected, KorUtilGetInstance());
}

#ifdef _WIN32
// This program's own string table (ApiStrings.rc).
HINSTANCE Table() { return GetModuleHandleA(nullptr); }
#else
// Outside Windows there is no resource table, so the three strings are registered under a fixed
// handle value through KorPosixSetString. The function-local static makes this happen on the first
// call only.
HINSTANCE Table() {
  static HINSTANCE module = [] {
    HINSTANCE m = reinterpret_cast<HINSTANCE>(0x7150);
    KorPosixSetString(m, 101, "n=%d");
    KorPosixSetString(m, 102, "%s and %s");
    KorPosixSetString(m, 103, std::string(300, 'L').c_str());
    return m;
  }();
  return module;
}
#endif

TEST(ApiFrame, ResourceStrings) {
  char* first = KorUtilString(Table(), 101);
  EXPECT_STREQ("n=%d", first);
  // The 300-character entry comes back cut to 259 characters.
  EXPECT_EQ(std::string(259, 'L'), KorUtilString(Table(), 103));
  char* missing = KorUtilString(Table(), 104);
  EXPECT_STREQ("", missing);
  // A missing id yields an empty string, held in a different buffer than the first result.
  EXPECT_NE(first, missing);
  // Counting calls: 101 is the first, 103 the second and 104 the third. The loop adds seven,
  // reaching ten, so the next call is the eleventh and reuses the first one's buffer.
  for (int i = 0; i < 7; ++i) KorUtilString(Table(), 102);
  char* eleventh = KorUtilString(Table(), 102);
  EXPECT_EQ(first, eleventh) << "the ring has ten buffers";
}

TEST(ApiFrame, PrintfFromStringTable) {
  KorString s;
  // The entry "n=%d" formatted with 5 gives "n=5", so 3 is returned.
  EXPECT_EQ(3, s.Printf(101u, Table(), 5));
  EXPECT_STREQ("n=5", s.GetStringPointer());
  EXPECT_EQ(11, s.Printf(102u, Table(), "one", "two"));
  EXPECT_STREQ("one and two", s.GetStringPointer());
  // A missing id formats nothing, returns 0 and leaves the string without an allocation.
  EXPECT_EQ(0, s.Printf(104u, Table(), 5));
  EXPECT_EQ(0u, s.GetAllocLen());
  // SetText copies the entry unformatted.
  s.SetText(Table(), 101u);
  EXPECT_STREQ("n=%d", s.GetStringPointer());
}

}  // namespace
