// HeapProbe.h - a heap table for tests that records requests and can refuse them.
#ifndef KORUTIL_TESTS_HEAPPROBE_H
#define KORUTIL_TESTS_HEAPPROBE_H

#include <atomic>
#include <cstddef>

#include "platform/PlatformHeap.h"
#include "support/ScopedOps.h"

// While alive, every heap request of the library (allocate or reallocate) goes through this
// probe. It records the size of the last request, the number of requests and of those that
// were reallocations, and the blocks taken minus the blocks released since it started; it
// refuses requests on demand: all of them (failAll), or only those of exactly `failSize` bytes.
class HeapProbe {
public:
  HeapProbe() : m_ops(KorPlatformHeap()) {
    Reset();
    m_ops->allocate = Allocate;
    m_ops->release = Release;
    m_ops->reallocate = Reallocate;
  }

  static void Reset() {
    lastSize() = 0;
    requests() = 0;
    reallocations() = 0;
    held() = 0;
    failAll() = false;
    failSize() = 0;
  }
  static std::atomic<std::size_t>& lastSize() {
    static std::atomic<std::size_t> v;
    return v;
  }
  static std::atomic<int>& requests() {
    static std::atomic<int> v;
    return v;
  }
  static std::atomic<int>& reallocations() {
    static std::atomic<int> v;
    return v;
  }
  static std::atomic<int>& held() {
    static std::atomic<int> v;
    return v;
  }
  static std::atomic<bool>& failAll() {
    static std::atomic<bool> v;
    return v;
  }
  static std::atomic<std::size_t>& failSize() {
    static std::atomic<std::size_t> v;
    return v;
  }

private:
  static bool Refuse(std::size_t size) {
    lastSize() = size;
    ++requests();
    return failAll() || (failSize() != 0 && size == failSize());
  }
  static void* Allocate(std::size_t size) {
    if (Refuse(size)) return nullptr;
    void* block = KorPlatformHeapDefault().allocate(size);
    if (block) ++held();
    return block;
  }
  static void Release(void* block) {
    if (block) --held();
    KorPlatformHeapDefault().release(block);
  }
  static void* Reallocate(void* block, std::size_t size) {
    ++reallocations();
    if (Refuse(size)) return nullptr;
    return KorPlatformHeapDefault().reallocate(block, size);
  }

  ScopedOps<KorHeapOps> m_ops;
};

#endif
