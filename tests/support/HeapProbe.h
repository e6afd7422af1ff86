// HeapProbe.h - a heap table for tests that records requests and can refuse them.
#ifndef KORUTIL_TESTS_HEAPPROBE_H
#define KORUTIL_TESTS_HEAPPROBE_H

#include <atomic>
#include <cstddef>

#include "platform/PlatformHeap.h"
#include "support/ScopedOps.h"

// While alive, every heap request of the library goes through this probe. It records the
// size of the last request and the number of requests, and refuses requests on demand:
// all of them (failAll), or only those of exactly `failSize` bytes.
class HeapProbe {
public:
  HeapProbe() : ops_(KorPlatformHeap()) {
    Reset();
    ops_->allocate = Allocate;
  }

  static void Reset() {
    lastSize() = 0;
    requests() = 0;
    failAll() = false;
    failSize() = 0;
  }
  static std::atomic<std::size_t>& lastSize() { static std::atomic<std::size_t> v; return v; }
  static std::atomic<int>& requests() { static std::atomic<int> v; return v; }
  static std::atomic<bool>& failAll() { static std::atomic<bool> v; return v; }
  static std::atomic<std::size_t>& failSize() { static std::atomic<std::size_t> v; return v; }

private:
  static void* Allocate(std::size_t size) {
    lastSize() = size;
    ++requests();
    if (failAll() || (failSize() != 0 && size == failSize())) return nullptr;
    return KorPlatformHeapDefault().allocate(size);
  }

  ScopedOps<KorHeapOps> ops_;
};

#endif
