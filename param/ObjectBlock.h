// ObjectBlock.h - a list of objects of one class built side by side in one heap block.
//
// A load knows how many descriptors a description has, or entries an enumeration, before it
// builds them: it builds them, and the owner's list of pointers to them, in one block instead
// of one heap block each, so that a catalogue load makes one request per list instead of one
// per object and leaves the objects in the order they are saved in. The block holds the list
// (room for `count` pointers), a header counting the objects built so far, then the objects.
// The first object stays the owner's first (lists are only appended to), so the block is
// found from it. The owner marks its capacity word with kBlockMark once an object is built
// in the block, ends its objects and list through EndAll, and lets a grown list go through
// ReleaseList. While nothing is built the list is a plain one whose block has no objects.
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
// Header bytes before the first object: the built count and the list's bytes, padded so
// that the objects stay aligned.
const std::size_t kHeader = 16;

// Bytes of a list of `count` pointers, rounded so that what follows stays aligned.
template <typename T>
std::size_t ListBytes(std::uint32_t count) {
  return (static_cast<std::size_t>(count) * sizeof(T*) + 15) & ~static_cast<std::size_t>(15);
}

template <typename T>
unsigned char* HeaderOf(T** list, std::uint32_t count) {
  return reinterpret_cast<unsigned char*>(list) + ListBytes<T>(count);
}

// A block with a list of `count` pointers and room for `count` objects of T, none built;
// the list is returned. Null without memory, or when the size cannot be counted.
template <typename T>
T** Allocate(std::uint32_t count) {
  const std::size_t most = static_cast<std::size_t>(-1);
  if (count > (most - kHeader - 16) / (sizeof(T) + sizeof(T*))) return 0;
  const std::size_t listBytes = ListBytes<T>(count);
  unsigned char* block = static_cast<unsigned char*>(
      KorPlatformHeap().allocate(listBytes + kHeader + count * sizeof(T)));
  if (!block) return 0;
  unsigned char* header = block + listBytes;
  std::memset(header, 0, kHeader);
  const std::uint32_t bytes = static_cast<std::uint32_t>(listBytes);
  std::memcpy(header + 4, &bytes, sizeof bytes);
  return reinterpret_cast<T**>(block);
}

// Where object `index` of the block of `list` (made for `count`) is built.
template <typename T>
void* Slot(T** list, std::uint32_t count, std::uint32_t index) {
  return HeaderOf(list, count) + kHeader + index * sizeof(T);
}

// Records that the first `built` objects of the block of `list` are built and listed.
template <typename T>
void SetBuilt(T** list, std::uint32_t count, std::uint32_t built) {
  std::memcpy(HeaderOf(list, count), &built, sizeof built);
}

// The block that `first`, an object built in one, lives in.
template <typename T>
unsigned char* BlockOf(T* first) {
  unsigned char* header = reinterpret_cast<unsigned char*>(first) - kHeader;
  std::uint32_t listBytes;
  std::memcpy(&listBytes, header + 4, sizeof listBytes);
  return header - listBytes;
}

// Releases a list that has been replaced by a larger one, unless it is the list inside the
// block of a `marked` owner's objects.
template <typename T>
void ReleaseList(T** list, bool marked) {
  if (!(marked && reinterpret_cast<unsigned char*>(list) == BlockOf(list[0])))
    KorPlatformHeap().release(list);
}

// Ends the `count` objects of `items`, whose first ones live in a block when `marked`:
// those in place, the others with delete; then releases the list and the block.
template <typename T>
void EndAll(T** items, unsigned int count, bool marked) {
  unsigned char* block = 0;
  std::uint32_t built = 0;
  if (marked) {
    block = BlockOf(items[0]);
    std::memcpy(&built, reinterpret_cast<unsigned char*>(items[0]) - kHeader, sizeof built);
  }
  for (unsigned int i = 0; i < count; ++i) {
    if (i < built)
      items[i]->~T();
    else
      delete items[i];
  }
  if (reinterpret_cast<unsigned char*>(items) != block) KorPlatformHeap().release(items);
  KorPlatformHeap().release(block);
}

}  // namespace korblock

#endif
