// KorStringWindowTest.cpp - texts from windows and list boxes, and widths on a device context.
//
// The same tests run on Linux against the stand-in objects and on Windows against real
// EDIT and LISTBOX windows and a memory device context.
#include <korutil/KorString.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PlatformWindows.h"
#include "support/ScopedOps.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <korutil/KorPosix.h>
#endif

namespace {

// Creates, fills and selects in windows of the platform in use.
class Screen {
public:
  // Destroys every window this object created, in creation order.
  ~Screen() {
    for (HWND window : m_windows) Destroy(window);
  }

  // Makes an edit window holding `text`. Only a successful creation is recorded for destruction,
  // so callers must still check for nullptr.
  HWND Edit(const char* text) {
#ifdef _WIN32
    HWND window = CreateWindowA("EDIT", text, WS_OVERLAPPEDWINDOW, 0, 0, 200, 50, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
#else
    HWND window = KorPosixCreateWindow(text);
#endif
    if (window) m_windows.push_back(window);
    return window;
  }

  // Adds the items in order and selects `selected` only when it is not negative. The default -1
  // therefore leaves the box without a selection.
  HWND ListBox(const std::vector<const char*>& items, int selected = -1) {
#ifdef _WIN32
    HWND box = CreateWindowA("LISTBOX", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    for (const char* item : items)
      SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    if (selected >= 0) SendMessageA(box, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
#else
    HWND box = KorPosixCreateListBox();
    for (const char* item : items) KorPosixListBoxAdd(box, item);
    if (selected >= 0) KorPosixListBoxSelect(box, selected);
#endif
    if (box) m_windows.push_back(box);
    return box;
  }

private:
  static void Destroy(HWND window) {
#ifdef _WIN32
    DestroyWindow(window);
#else
    KorPosixDestroyWindow(window);
#endif
  }
  std::vector<HWND> m_windows;
};

// Each import starts from a long previous text, so a shorter window text must replace it rather
// than trail it. An empty window text returns 1 and releases the block.
TEST(TextWindow, TextOfAWindow) {
  Screen screen;
  const std::string longText(300, 'w');
  for (const char* text : {"Edit text", "", "x", longText.c_str()}) {
    SCOPED_TRACE(text);
    HWND edit = screen.Edit(text);
    ASSERT_NE(nullptr, edit);
    KorString s("previous text that is longer than the new one, in a long block");
    EXPECT_EQ(1, s.SetTextFromWindow(edit));
    EXPECT_STREQ(text, s.GetStringPointer());
    if (!*text) {
      EXPECT_EQ(0u, s.GetAllocLen());
    }
  }
}

// Every item, the last included, is followed by "\r\n". For two items VSize reports 3. An empty
// box releases the block, while blank items still contribute their separators.
TEST(TextWindow, WholeListBox) {
  Screen screen;
  HWND box = screen.ListBox({"one", "two"});
  ASSERT_NE(nullptr, box);
  KorString s("old");
  EXPECT_EQ(1, s.SetTextFromListbox(box));
  EXPECT_STREQ("one\r\ntwo\r\n", s.GetStringPointer());
  EXPECT_EQ(3, s.VSize());

  HWND empty = screen.ListBox({});
  EXPECT_EQ(1, s.SetTextFromListbox(empty));
  EXPECT_EQ(0u, s.GetAllocLen());

  HWND blankItems = screen.ListBox({"", ""});
  EXPECT_EQ(1, s.SetTextFromListbox(blankItems));
  EXPECT_STREQ("\r\n\r\n", s.GetStringPointer());
}

// A negative index reads the current selection, and with no selection it returns 0 and an empty
// text. An index past the last item returns 1 with an empty text. Whenever the result is empty the
// block is released.
TEST(TextWindow, OneListBoxItem) {
  Screen screen;
  HWND none = screen.ListBox({"zero", "one", "two"});
  HWND second = screen.ListBox({"zero", "one", "two"}, 2);
  struct Case {
    HWND box;
    int index;
    int result;
    const char* text;
  } cases[] = {
      {none, -1, 0, ""},       // no selection
      {second, -1, 1, "two"},  // the selection
      {second, -7, 1, "two"},  // any negative index asks for the selection
      {none, 1, 1, "one"},    {none, 0, 1, "zero"},
      {none, 3, 1, ""},  // no such item: an empty text, not a failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    KorString s("some previous text");
    EXPECT_EQ(c.result, s.SetTextFromLBIndex(c.box, c.index));
    EXPECT_STREQ(c.text, s.GetStringPointer());
    if (!*c.text) {
      EXPECT_EQ(0u, s.GetAllocLen());
    }
  }
}

// Imports into a block that is large enough keep it; appends afterwards must land right
// after the imported text, not after the longer text the block held before.
TEST(TextWindow, AppendsFollowImportedTexts) {
  // The 60-character start is a long block that each imported text fits into. The pointer check
  // proves the import reused it, and the append proves the remembered length was reset to the
  // imported text.
  Screen screen;
  HWND edit = screen.Edit("ed");
  HWND box = screen.ListBox({"one", "two"}, 1);
  ASSERT_NE(nullptr, edit);
  ASSERT_NE(nullptr, box);
  const std::string before(60, 'b');
  struct Case {
    const char* name;
    int (*import)(KorString&, HWND);
    HWND window;
    const char* text;
  } cases[] = {
      {"window", [](KorString& s, HWND w) { return s.SetTextFromWindow(w); }, edit, "ed"},
      {"list box", [](KorString& s, HWND w) { return s.SetTextFromListbox(w); }, box,
       "one\r\ntwo\r\n"},
      {"list-box item", [](KorString& s, HWND w) { return s.SetTextFromLBIndex(w, -1); }, box,
       "two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KorString s(before.c_str());
    const char* block = s.GetStringPointer();
    c.import(s, c.window);
    ASSERT_EQ(block, s.GetStringPointer());
    s.AppendText(const_cast<char*>("+"));
    EXPECT_EQ(std::string(c.text) + "+", s.GetStringPointer());
  }
}

// The expected width is measured through the platform itself on Windows. Elsewhere a created
// context is expected to report 14 for "Mi". An empty long block and a string with no block both
// measure 0.
TEST(TextWindow, WidthOnADeviceContext) {
#ifdef _WIN32
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE one = {};
  ASSERT_TRUE(GetTextExtentPointA(dc, "Mi", 2, &one));
  const int expected = one.cx;
#else
  HDC dc = KorPosixCreateDC(7);
  const int expected = 14;
#endif
  ASSERT_NE(nullptr, dc);
  KorString s("Mi");
  EXPECT_EQ(expected, s.HSize(dc));
  EXPECT_GT(expected, 0);
  KorString emptyBlock(30u);
  EXPECT_EQ(0, emptyBlock.HSize(dc));
  KorString none;
  EXPECT_EQ(0, none.HSize(dc));
#ifdef _WIN32
  DeleteDC(dc);
#else
  KorPosixDestroyDC(dc);
#endif
}

// Faked platform operations: calls are counted and results chosen per test.
struct FakeWindows {
  static int calls;
  static int itemGrowth;  // characters an item gains between measuring and reading
  static int TextLength(HWND) { return ++calls, 5; }
  // The measured length is 5, but this writes as much of "abcdefgh" as `size` allows and claims
  // size - 1 characters. The result therefore shows how large a buffer the caller passed.
  static int GetText(HWND, char* buffer, int size) {
    ++calls;
    return snprintf(buffer, static_cast<size_t>(size), "%s", "abcdefgh") > 0 ? size - 1 : 0;
  }
  static int ListCount(HWND) { return ++calls, 2; }
  static int ItemLength(HWND, int) { return ++calls, 3; }
  // Writes 3 + itemGrowth characters, cut to the buffer. It returns size - 1 when snprintf reports
  // truncation: with growth 10 and size 4, 13 >= 4 gives 3.
  static int ItemText(HWND, int, char* buffer, int size) {
    ++calls;
    const std::string item(static_cast<size_t>(3 + itemGrowth), 'i');
    return snprintf(buffer, static_cast<size_t>(size), "%s", item.c_str()) >= size
               ? size - 1
               : static_cast<int>(item.size());
  }
  static int Failing(HDC, const char*, int, int*) { return ++calls, 0; }
  static int ErrorLength(HWND, int) { return ++calls, kKorListBoxError; }
};
int FakeWindows::calls;
int FakeWindows::itemGrowth;

class TextWindowFaults : public ::testing::Test {
protected:
  // m_ops is built from KorPlatformWindows() before SetUp runs, so each field set here replaces
  // that platform call for the current test.
  void SetUp() override {
    FakeWindows::calls = 0;
    FakeWindows::itemGrowth = 0;
    m_ops->textLength = FakeWindows::TextLength;
    m_ops->getText = FakeWindows::GetText;
    m_ops->listCount = FakeWindows::ListCount;
    m_ops->itemLength = FakeWindows::ItemLength;
    m_ops->itemText = FakeWindows::ItemText;
    m_ops->textExtent = FakeWindows::Failing;
  }
  ScopedOps<KorWindowOps> m_ops{KorPlatformWindows()};
};

// GetText would give 8 characters, yet the result stops at 5. The buffer is sized from TextLength,
// and the reply cannot overrun it.
TEST_F(TextWindowFaults, WindowTextIsCutToItsMeasuredLength) {
  KorString s;
  s.SetTextFromWindow(nullptr);
  EXPECT_STREQ("abcde", s.GetStringPointer());
}

// Two items measured at 3 plus "\r\n" each give 10 characters, so capacity is 11. The first item,
// grown to 13, fills that room; with 8 i's, 2 separator bytes and the terminator, nothing else
// fits.
TEST_F(TextWindowFaults, ItemsThatGrowAfterMeasuringStayInsideTheBlock) {
  FakeWindows::itemGrowth = 10;
  KorString s;
  EXPECT_EQ(1, s.SetTextFromListbox(nullptr));
  // The first item takes the room measured for both; nothing is written past it.
  EXPECT_STREQ("iiiiiiii\r\n", s.GetStringPointer());
  EXPECT_EQ(11u, s.GetAllocLen());
  EXPECT_EQ(1, s.SetTextFromLBIndex(nullptr, 1));
  EXPECT_STREQ("iii", s.GetStringPointer());
}

// kKorListBoxError from the length query still returns 1, but leaves no block.
TEST_F(TextWindowFaults, ErrorItemLengthGivesEmptyText) {
  m_ops->itemLength = FakeWindows::ErrorLength;
  KorString s("x");
  EXPECT_EQ(1, s.SetTextFromLBIndex(nullptr, 0));
  EXPECT_EQ(0u, s.GetAllocLen());
}

// The failing extent fake returns 0, and HSize passes that through after exactly one call.
TEST_F(TextWindowFaults, HSizeFailureAndNoBlock) {
  KorString none;
  EXPECT_EQ(0, none.HSize(nullptr));
  EXPECT_EQ(0, FakeWindows::calls) << "a string without block asks the platform nothing";
  KorString s("abc");
  EXPECT_EQ(0, s.HSize(nullptr));
  EXPECT_EQ(1, FakeWindows::calls);
}

}  // namespace
