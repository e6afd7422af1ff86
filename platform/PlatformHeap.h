// PlatformHeap.h - heap blocks for the library's own objects, through a replaceable table.
//
// Every allocation of the library goes through this table, so that tests can make a request
// fail on purpose and check that nothing crashes or leaks:
// - blocks and arrays: allocate/reallocate/release, or KorResizeArray/KorGrowArray;
// - objects the library makes and frees itself: KorNew/KorDelete;
// - objects of the exported classes that a caller may free with its own delete (copies,
//   and the lists those sit in): KorNewExported, the language's operator new once `admit`
//   agrees, since their deleting destructor pairs with that operator new.
#ifndef KORUTIL_PLATFORM_HEAP_H
#define KORUTIL_PLATFORM_HEAP_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

struct KorHeapOps {
  void* (*allocate)(std::size_t size);  // a block of `size` bytes, or null when none can be had
  void (*release)(void* block);         // releases a block from `allocate`; null is ignored
  // Resizes a block from `allocate` (or from an earlier `reallocate`), keeping its first
  // bytes up to the smaller of both sizes; the block may move. Null when the request fails,
  // and then the old block is untouched and still the caller's.
  void* (*reallocate)(void* block, std::size_t size);
  // Whether an object of `size` bytes may be made with the language's operator new
  // (KorNewExported): 1 to go ahead, 0 to refuse as if no memory were left.
  int (*admit)(std::size_t size);
};

// The operations in use. Tests may replace entries and must restore them.
KorHeapOps& KorPlatformHeap();
// The default operations (the language's heap).
const KorHeapOps& KorPlatformHeapDefault();

// ---- objects ----

// A new T on the heap, or null. The library frees it itself, with KorDelete only.
template <typename T, typename... Args>
T* KorNew(Args&&... args) {
  void* place = KorPlatformHeap().allocate(sizeof(T));
  return place ? new (place) T(std::forward<Args>(args)...) : nullptr;
}

// Ends and releases an object from KorNew; null is ignored. For a class with a virtual
// destructor, `object` may point to a base that starts the object.
template <typename T>
void KorDelete(T* object) {
  if (!object) return;
  object->~T();
  KorPlatformHeap().release(object);
}

// A new object of an exported class with the language's operator new, or null (also when
// the table refuses it). It is freed with delete, by the library or by the caller.
template <typename T, typename... Args>
T* KorNewExported(Args&&... args) {
  if (!KorPlatformHeap().admit(sizeof(T))) return nullptr;
  return new (std::nothrow) T(std::forward<Args>(args)...);
}

// ---- arrays grown on the heap ----

// Gives an array's old block back to the heap: what KorResizeArray does unless told otherwise.
struct KorReleaseToHeap {
  void operator()(void* items) const { KorPlatformHeap().release(items); }
};

// Moves the first `count` elements of `items` (trivially copyable) into a new heap block of
// `capacity` elements and lets `release` have the old one (not called for null). False, with
// nothing changed, when the block would pass 4 GiB or cannot be had.
template <typename T, typename Release = KorReleaseToHeap>
bool KorResizeArray(T*& items, std::uint32_t count, std::uint64_t capacity,
                    Release release = Release()) {
  if (capacity < count || capacity > 0xFFFFFFFFull / sizeof(T)) return false;
  T* grown =
      static_cast<T*>(KorPlatformHeap().allocate(static_cast<std::size_t>(capacity) * sizeof(T)));
  if (!grown) return false;
  if (count) std::memcpy(grown, items, count * sizeof(T));
  if (items) release(items);
  items = grown;
  return true;
}

// Makes room for one more element in an array of `count` elements and room for `capacity`:
// the room doubles (4 at first) or, when that cannot be had, grows by one. Returns the new
// capacity, or 0 when no room could be made (the array is unchanged).
template <typename T, typename Release = KorReleaseToHeap>
std::uint32_t KorGrowArray(T*& items, std::uint32_t count, std::uint32_t capacity,
                           Release release = Release()) {
  if (count < capacity) return capacity;
  const std::uint64_t doubled = capacity ? 2ull * capacity : 4ull;
  if (KorResizeArray(items, count, doubled, release)) return static_cast<std::uint32_t>(doubled);
  if (KorResizeArray(items, count, count + 1ull, release)) return count + 1;
  return 0;
}

#endif
