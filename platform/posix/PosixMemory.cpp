// PosixMemory.cpp - movable memory blocks on the C heap.
//
// A handle is the address of the block's bytes; a header before them records the size,
// so that a resize knows which bytes are new and must be zeroed. Locking hands out the
// handle itself; the block moves only when it is resized.
#include "platform/PlatformMemory.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

struct alignas(std::max_align_t) Header {
  std::size_t size;
};

Header* HeaderOf(KorMemory block) { return reinterpret_cast<Header*>(block) - 1; }

KorMemory Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > static_cast<std::size_t>(-1) - sizeof(Header)) return nullptr;
  Header* h = static_cast<Header*>(std::calloc(1, sizeof(Header) + size));
  if (!h) return nullptr;
  h->size = size;
  return h + 1;
}

KorMemory Resize(KorMemory block, std::size_t size) {
  if (!block) return nullptr;
  if (size == 0) size = 1;
  if (size > static_cast<std::size_t>(-1) - sizeof(Header)) return nullptr;
  std::size_t old = HeaderOf(block)->size;
  Header* h = static_cast<Header*>(std::realloc(HeaderOf(block), sizeof(Header) + size));
  if (!h) return nullptr;
  if (size > old) std::memset(reinterpret_cast<char*>(h + 1) + old, 0, size - old);
  h->size = size;
  return h + 1;
}

void* Lock(KorMemory block) { return block; }
void Unlock(KorMemory) {}
void Release(KorMemory block) {
  if (block) std::free(HeaderOf(block));
}

const KorMemoryOps kDefault = {Allocate, Resize, Lock, Unlock, Release};
KorMemoryOps current = kDefault;

}  // namespace

KorMemoryOps& KorPlatformMemory() { return current; }
const KorMemoryOps& KorPlatformMemoryDefault() { return kDefault; }
