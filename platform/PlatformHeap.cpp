// PlatformHeap.cpp - the default heap operations: the language's allocation without exceptions.
#include "platform/PlatformHeap.h"

#include <new>

namespace {

void* Allocate(std::size_t size) { return ::operator new(size, std::nothrow); }
void Release(void* block) { ::operator delete(block); }

const KorHeapOps kDefault = {Allocate, Release};
KorHeapOps current = kDefault;

}  // namespace

KorHeapOps& KorPlatformHeap() { return current; }
const KorHeapOps& KorPlatformHeapDefault() { return kDefault; }
