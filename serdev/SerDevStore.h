// SerDevStore.h - the stores that copies of a device share, with their user counts.
//
// A device and its copies point to one store; each holds one count of it. The last device
// to let go closes the file, or writes a buffered file back and frees the block.
#ifndef KORUTIL_SERDEV_SERDEVSTORE_H
#define KORUTIL_SERDEV_SERDEVSTORE_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/PlatformFile.h"
#include "platform/PlatformMemory.h"

// Longest path of a buffered file, with its terminating NUL.
enum { KOR_SERDEV_PATH_SIZE = 255 };

struct KorSerDevFileStore {
  std::atomic<int> users;
  KorFile file;
};

struct KorSerDevHeapStore {
  std::atomic<int> users;
  KorMemory block;   // never null while the store exists
  std::size_t size;  // bytes in the block; never below `extent`, so no sharer loses data
  int32_t extent;    // the largest defined size any sharer reached: what is written back
  int changed;       // a sharer stored data
  int writeBack;     // write the block to `path` when the last sharer goes
  int readOnly;      // writes fail: a buffered file that could not be loaded whole
  char path[KOR_SERDEV_PATH_SIZE];
};

// A new store over an open file with one user, or null (the file is then closed).
KorSerDevFileStore* KorSerDevNewFileStore(KorFile file);
// A new store with a zeroed block of `size` bytes and one user, or null.
KorSerDevHeapStore* KorSerDevNewHeapStore(std::size_t size);

// Add a user to a store (null is ignored) and return it.
KorSerDevFileStore* KorSerDevShare(KorSerDevFileStore* store);
KorSerDevHeapStore* KorSerDevShare(KorSerDevHeapStore* store);

// Drop a user; the last one closes the file, or writes back and frees the block.
void KorSerDevRelease(KorSerDevFileStore* store);
void KorSerDevRelease(KorSerDevHeapStore* store);

// Makes `mine` share `other`'s store (for a device's assignment), letting go of its own.
template <typename Store>
void KorSerDevShareInstead(Store*& mine, Store* other) {
  if (mine == other) return;
  Store* old = mine;
  mine = KorSerDevShare(other);
  KorSerDevRelease(old);
}

// Writes the block of a buffered file back (KorBufferedFileSerDev.cpp).
void KorSerDevWriteBack(KorSerDevHeapStore* store);

// Positions and sizes never pass this.
const int64_t kKorSerDevMaxPos = INT32_MAX;

#endif
