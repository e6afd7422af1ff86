// SerDevStore.cpp - creation, sharing and release of the stores behind the devices.
#include "serdev/SerDevStore.h"

#include "platform/PlatformHeap.h"

// When the store itself cannot be allocated, the file is closed here. The caller therefore gives
// up the file in every case and must not close it again after a null result.
KorSerDevFileStore* KorSerDevNewFileStore(KorFile file) {
  KorSerDevFileStore* store = KorNew<KorSerDevFileStore>();
  if (!store) {
    KorPlatformFile().close(file);
    return nullptr;
  }
  store->users = 1;
  store->file = file;
  return store;
}

// The store is allocated before its block and deleted again if the block allocation fails, so a
// null result leaves nothing allocated.
KorSerDevHeapStore* KorSerDevNewHeapStore(std::size_t size) {
  KorSerDevHeapStore* store = KorNew<KorSerDevHeapStore>();
  if (!store) return nullptr;
  KorMemory block = KorPlatformMemory().allocate(size);
  if (!block) {
    KorDelete(store);
    return nullptr;
  }
  store->users = 1;
  store->block = block;
  store->size = size;
  store->extent = 0;
  store->changed = 0;
  store->writeBack = 0;
  store->readOnly = 0;
  store->path[0] = 0;
  return store;
}

KorSerDevFileStore* KorSerDevShare(KorSerDevFileStore* store) {
  // The caller must still hold a count of the store. With that held, the count cannot reach zero
  // meanwhile, so relaxed ordering is enough here.
  if (store) store->users.fetch_add(1, std::memory_order_relaxed);
  return store;
}

KorSerDevHeapStore* KorSerDevShare(KorSerDevHeapStore* store) {
  if (store) store->users.fetch_add(1, std::memory_order_relaxed);
  return store;
}

void KorSerDevRelease(KorSerDevFileStore* store) {
  // fetch_sub returns the count before the decrement, so only the user that takes it from 1 to 0
  // tears the store down. Acquire-release makes the other sharers' earlier writes visible first.
  if (!store || store->users.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  KorPlatformFile().close(store->file);
  KorDelete(store);
}

void KorSerDevRelease(KorSerDevHeapStore* store) {
  if (!store || store->users.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // The write-back runs before the block is freed. It happens only when write-back was requested
  // and a sharer stored data, so an unchanged buffered file is not rewritten.
  if (store->writeBack && store->changed) KorSerDevWriteBack(store);
  KorPlatformMemory().release(store->block);
  KorDelete(store);
}
