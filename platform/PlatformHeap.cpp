// PlatformHeap.cpp - the default heap operations: the C library's heap.
//
// malloc rather than operator new so that a block can grow with realloc, which extends it in
// place or (for large blocks) moves it by remapping its pages instead of copying them. Zero
// sizes ask for one byte, so every request that succeeds gives a distinct block.
#include "platform/PlatformHeap.h"

#include <cstdlib>

namespace {

void* Allocate(std::size_t size) { return std::malloc(size ? size : 1); }
void Release(void* block) { std::free(block); }
void* Reallocate(void* block, std::size_t size) { return std::realloc(block, size ? size : 1); }
int Admit(std::size_t) { return 1; }

const KorHeapOps kDefault = {Allocate, Release, Reallocate, Admit};
KorHeapOps current = kDefault;

}  // namespace

KorHeapOps& KorPlatformHeap() { return current; }
const KorHeapOps& KorPlatformHeapDefault() { return kDefault; }
