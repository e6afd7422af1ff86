// PlatformStrings.h - string-table resources of a module.
#ifndef KORUTIL_PLATFORM_STRINGS_H
#define KORUTIL_PLATFORM_STRINGS_H

#include <korutil/KorFrame.h>

struct KorStringOps {
  // Copies entry `id` of `module`'s string table into `buffer`, cut to size - 1 characters
  // and terminated. Returns the number of characters copied; 0 (and "" in the buffer when
  // size > 0) when there is no such entry.
  int (*load)(HINSTANCE module, UINT id, char* buffer, int size);
};

KorStringOps& KorPlatformStrings();
const KorStringOps& KorPlatformStringsDefault();

#endif
