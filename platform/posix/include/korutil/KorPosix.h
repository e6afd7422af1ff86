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

#ifdef __cplusplus
}
#endif

#endif
