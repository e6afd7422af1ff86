// Win32Windows.cpp - window and list-box texts through user32, text widths through GDI.
#include "platform/PlatformWindows.h"

#include <windows.h>

#include <cstring>

#include "platform/PlatformHeap.h"

namespace {

// The length can be larger than the text that GetText later copies, so it serves as an upper bound
// for sizing a buffer (plus one).
int TextLength(HWND window) { return GetWindowTextLengthA(window); }

// The buffer is emptied first, so a failed call still leaves a valid empty string.
int GetText(HWND window, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  return GetWindowTextA(window, buffer, size);
}

int ListCount(HWND listBox) { return static_cast<int>(SendMessageA(listBox, LB_GETCOUNT, 0, 0)); }

// Gives LB_ERR, which is negative, for an index out of range.
int ItemLength(HWND listBox, int index) {
  return static_cast<int>(SendMessageA(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
}

// LB_GETTEXT knows no buffer size: an item that would not fit (or a list box without
// strings, which stores a pointer-sized value) goes through a buffer of its own first.
int ItemText(HWND listBox, int index, char* buffer, int size) {
  if (!buffer || size <= 0) return LB_ERR;
  const int length = ItemLength(listBox, index);
  if (length < 0) return LB_ERR;
  // The list box can store a pointer-sized value, so at least that much room is needed. On 64-bit,
  // an item of length 2 needs 8 bytes, so a buffer of 5 takes the heap path.
  const int needed = length + 1 > static_cast<int>(sizeof(ULONG_PTR))
                         ? length + 1
                         : static_cast<int>(sizeof(ULONG_PTR));
  if (needed <= size) {
    const int got = static_cast<int>(SendMessageA(listBox, LB_GETTEXT, static_cast<WPARAM>(index),
                                                  reinterpret_cast<LPARAM>(buffer)));
    if (got < 0) return LB_ERR;
    // The count is capped at the measured length, so the terminator falls inside the length + 1
    // bytes that were checked.
    buffer[got < length ? got : length] = 0;
    return got < length ? got : length;
  }
  // The item is copied whole into the heap block, then cut to fit. With length 20 and size 10, 9
  // characters and a zero are copied, and the result is 9.
  char* whole = static_cast<char*>(KorPlatformHeap().allocate(static_cast<std::size_t>(needed)));
  if (!whole) return LB_ERR;
  int got = static_cast<int>(SendMessageA(listBox, LB_GETTEXT, static_cast<WPARAM>(index),
                                          reinterpret_cast<LPARAM>(whole)));
  if (got >= 0) {
    if (got > length) got = length;
    if (got > size - 1) got = size - 1;
    std::memcpy(buffer, whole, static_cast<std::size_t>(got));
    buffer[got] = 0;
  }
  // The heap block is released on success and failure alike.
  KorPlatformHeap().release(whole);
  return got < 0 ? LB_ERR : got;
}

// Returns LB_ERR when nothing is selected.
int CurrentSelection(HWND listBox) {
  return static_cast<int>(SendMessageA(listBox, LB_GETCURSEL, 0, 0));
}

// The width is in logical units of the device context's current font. On failure *width is left
// untouched and the result is 0.
int TextExtent(HDC dc, const char* text, int length, int* width) {
  SIZE size;
  if (!GetTextExtentPointA(dc, text, length, &size)) return 0;
  *width = size.cx;
  return 1;
}

const KorWindowOps kDefault = {TextLength, GetText,          ListCount, ItemLength,
                               ItemText,   CurrentSelection, TextExtent};
KorWindowOps current = kDefault;

}  // namespace

KorWindowOps& KorPlatformWindows() { return current; }
const KorWindowOps& KorPlatformWindowsDefault() { return kDefault; }
