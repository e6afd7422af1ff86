// KorPosix.h - stand-ins on Linux for the Windows facilities that KorUtil reads from.
//
// Linux has no string-table resources, windows or device contexts. A program registers
// the string table of a module here, and creates small text windows, list boxes and
// device contexts whose handles it passes to KorUtil like the Windows ones.
#ifndef KORUTIL_KORPOSIX_H
#define KORUTIL_KORPOSIX_H

#include <korutil/KorFrame.h>

#ifdef __cplusplus
extern "C" {
#endif

// Sets entry `id` of `module`'s string table to a copy of `text`; a null text removes it.
KORUTIL_API void KorPosixSetString(HINSTANCE module, UINT id, const char* text);
// Removes every entry of `module`'s string table.
KORUTIL_API void KorPosixClearStrings(HINSTANCE module);

// Text windows (like an edit control). A null text counts as "". Null when out of memory.
KORUTIL_API HWND KorPosixCreateWindow(const char* text);
// Replaces the text of a window made by KorPosixCreateWindow. 1 on success, 0 for a bad handle.
KORUTIL_API int KorPosixSetWindowText(HWND window, const char* text);

// List boxes: created empty, without selection. Their window text is "".
KORUTIL_API HWND KorPosixCreateListBox(void);
// Appends an item (null counts as ""); returns its index, or -1 for a bad handle.
KORUTIL_API int KorPosixListBoxAdd(HWND listBox, const char* text);
// Selects item `index`, or nothing for -1. 1 on success, 0 for a bad handle or index.
KORUTIL_API int KorPosixListBoxSelect(HWND listBox, int index);

// Destroys a text window or list box; its handle becomes invalid. Bad handles are ignored.
KORUTIL_API void KorPosixDestroyWindow(HWND window);

// Device contexts that measure every character as `charWidth` logical units wide.
KORUTIL_API HDC KorPosixCreateDC(int charWidth);
KORUTIL_API void KorPosixDestroyDC(HDC dc);

#ifdef __cplusplus
}
#endif

#endif
