// PlatformHeap.h - heap blocks for the library's own objects, through a replaceable table.
//
// The library allocates with the language's heap. Going through this table lets tests make
// a request fail on purpose and check that nothing crashes or leaks.
#ifndef KORUTIL_PLATFORM_HEAP_H
#define KORUTIL_PLATFORM_HEAP_H

#include <cstddef>

struct KorHeapOps {
  void* (*allocate)(std::size_t size);  // a block of `size` bytes, or null when none can be had
  void (*release)(void* block);         // releases a block from `allocate`; null is ignored
  // Resizes a block from `allocate` (or from an earlier `reallocate`), keeping its first
  // bytes up to the smaller of both sizes; the block may move. Null when the request fails,
  // and then the old block is untouched and still the caller's.
  void* (*reallocate)(void* block, std::size_t size);
};

// The operations in use. Tests may replace entries and must restore them.
KorHeapOps& KorPlatformHeap();
// The default operations (the language's heap).
const KorHeapOps& KorPlatformHeapDefault();

#endif
