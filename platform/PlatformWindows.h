// PlatformWindows.h - texts of windows and list boxes, and text widths on a device context.
//
// Windows backs these with the user-interface and GDI calls; Linux with the small window,
// list-box and device-context objects that programs create through <korutil/KorPosix.h>.
// The operations are reached through a replaceable table so that tests can fake them.
#ifndef KORUTIL_PLATFORM_WINDOWS_H
#define KORUTIL_PLATFORM_WINDOWS_H

#include <korutil/KorFrame.h>

// Result of the list-box operations for a missing item, an invalid handle or no selection.
const int kKorListBoxError = -1;

struct KorWindowOps {
  // Length of the window's text in characters; 0 when it has none or the handle is invalid.
  int (*textLength)(HWND window);
  // Copies the window's text, cut to size - 1 characters, terminated. Returns the number
  // of characters copied (0 on failure, with "" in the buffer when size > 0).
  int (*getText)(HWND window, char* buffer, int size);
  // Number of items of the list box, or kKorListBoxError.
  int (*listCount)(HWND listBox);
  // Length of item `index` in characters, or kKorListBoxError.
  int (*itemLength)(HWND listBox, int index);
  // Copies item `index`, cut to size - 1 characters, terminated. Returns the number of
  // characters copied, or kKorListBoxError (buffer untouched) when there is no such item.
  int (*itemText)(HWND listBox, int index, char* buffer, int size);
  // Index of the selected item, or kKorListBoxError when none is selected.
  int (*currentSelection)(HWND listBox);
  // Stores the width of the first `length` characters of `text` on `dc` in `*width`.
  // Returns 1 on success, 0 on failure (then `*width` is not set).
  int (*textExtent)(HDC dc, const char* text, int length, int* width);
};

// The operations in use. Tests may replace entries and must restore them.
KorWindowOps& KorPlatformWindows();
// The backend's own operations.
const KorWindowOps& KorPlatformWindowsDefault();

#endif
