// PlatformMemory.h - movable memory blocks, in the library's own terms.
//
// The global-memory devices keep their stream in one movable block that is locked around
// every access and may move when it is resized. The operations are reached through a
// replaceable table so that tests can make an allocation, a resize or a lock fail.
#ifndef KORUTIL_PLATFORM_MEMORY_H
#define KORUTIL_PLATFORM_MEMORY_H

#include <cstddef>

// A movable memory block; null for none.
typedef void* KorMemory;

struct KorMemoryOps {
  // A new block of `size` bytes (at least 1), every byte zero; null on failure.
  KorMemory (*allocate)(std::size_t size);
  // Resizes `block` to `size` bytes (at least 1), keeping its bytes and zeroing the new
  // ones. Returns the block's handle, which may differ from `block`; null on failure, when
  // `block` stays as it was.
  KorMemory (*resize)(KorMemory block, std::size_t size);
  // The block's bytes, valid until the matching unlock; null on failure.
  void* (*lock)(KorMemory block);
  void (*unlock)(KorMemory block);
  void (*release)(KorMemory block);
};

// The operations in use. Tests may replace entries and must restore them.
KorMemoryOps& KorPlatformMemory();
// The backend's own operations.
const KorMemoryOps& KorPlatformMemoryDefault();

#endif
