// Win32Memory.cpp - movable, zero-initialised global memory.
#include "platform/PlatformMemory.h"

#include <windows.h>

namespace {

// Movable blocks must be locked to get a pointer. Zero-initialisation also clears the part that a
// Resize adds.
const UINT kFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;  // 0x0042

// A request of 0 is raised to 1 byte, so every block has storage to lock.
KorMemory Allocate(std::size_t size) { return GlobalAlloc(kFlags, size ? size : 1); }

// On failure GlobalReAlloc returns null and the old block stays valid. On success the block may
// have moved, so only a new Lock gives its address.
KorMemory Resize(KorMemory block, std::size_t size) {
  if (!block) return nullptr;
  return GlobalReAlloc(block, size ? size : 1, kFlags);
}

// Lock and Unlock must pair up: each Lock raises the block's lock count and each Unlock lowers it.
void* Lock(KorMemory block) { return block ? GlobalLock(block) : nullptr; }
void Unlock(KorMemory block) {
  if (block) GlobalUnlock(block);
}
void Release(KorMemory block) {
  if (block) GlobalFree(block);
}

const KorMemoryOps kDefault = {Allocate, Resize, Lock, Unlock, Release};
KorMemoryOps current = kDefault;

}  // namespace

KorMemoryOps& KorPlatformMemory() { return current; }
const KorMemoryOps& KorPlatformMemoryDefault() { return kDefault; }
