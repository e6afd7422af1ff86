// ObjectBlock.h - objects of one class built side by side in one heap block.
//
// A load knows how many descriptors a description has, or entries an enumeration, before it
// builds them: it builds them in one block instead of one heap block each, which makes a
// catalogue load one request per list instead of one per object and leaves the objects in
// the order they are saved in. The block starts with a header that counts the objects built
// in it so far; its first object stays the owner's first (lists are only appended to), so
// the block is found from that object. The owner marks its capacity word with kBlockMark
// while its first objects live in a block, and ends its objects through EndAll.
#ifndef KORUTIL_PARAM_OBJECTBLOCK_H
#define KORUTIL_PARAM_OBJECTBLOCK_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/PlatformHeap.h"

namespace korblock {

// The mark in an owner's capacity word; capacities stay far below it.
const unsigned int kBlockMark = 0x80000000u;
// Header bytes before the first object: the built count, and room that keeps objects aligned.
const std::size_t kHeader = 16;

// A block with room for `count` objects of T, none built yet; null without memory.
template <typename T>
unsigned char* Allocate(std::uint32_t count) {
  unsigned char* block =
      static_cast<unsigned char*>(KorPlatformHeap().allocate(kHeader + count * sizeof(T)));
  if (block) std::memset(block, 0, kHeader);
  return block;
}

// Where object `index` of a block is built.
template <typename T>
void* Slot(unsigned char* block, std::uint32_t index) {
  return block + kHeader + index * sizeof(T);
}

// Records that the first `count` objects of the block are built (and are the owner's).
inline void SetBuilt(unsigned char* block, std::uint32_t count) {
  std::memcpy(block, &count, sizeof count);
}

// Ends the `count` objects of a list whose first ones live in a block when `marked`: those
// in place, the others with delete; then releases the block. The list itself stays.
template <typename T>
void EndAll(T** items, unsigned int count, bool marked) {
  unsigned char* block = 0;
  std::uint32_t built = 0;
  if (marked) {
    block = reinterpret_cast<unsigned char*>(items[0]) - kHeader;
    std::memcpy(&built, block, sizeof built);
  }
  for (unsigned int i = 0; i < count; ++i) {
    if (i < built)
      items[i]->~T();
    else
      delete items[i];
  }
  KorPlatformHeap().release(block);
}

}  // namespace korblock

#endif
