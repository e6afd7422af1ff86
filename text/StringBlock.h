// StringBlock.h - helpers shared by the KorString sources for raw allocation blocks.
#ifndef KORUTIL_TEXT_STRINGBLOCK_H
#define KORUTIL_TEXT_STRINGBLOCK_H

#include <korutil/KorString.h>

#include "platform/PlatformHeap.h"

// Largest capacity a block may have: the request (capacity + 5 bytes) must still fit an
// unsigned 32-bit size.
const unsigned long long kKorStringMaxCapacity = 0xFFFFFFFFull - 5;

// Longest text an operation takes on: the length must fit a 32-bit `long` with room to grow.
const unsigned long long kKorStringMaxLength = 0x7FFFFFF0ull;

// Releases a block that Alloc handed back to its caller (free = 0). Null is ignored.
inline void KorReleaseStringBlock(KorString::StringAlloc* block) {
  if (block) KorPlatformHeap().release(block);
}

#endif
