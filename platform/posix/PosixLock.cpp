// PosixLock.cpp - the lock as a recursive mutex.
#include "platform/PlatformLock.h"

#include <sched.h>

#include <mutex>

#include "platform/PlatformHeap.h"

// The mutex is recursive, so a thread that already holds the lock may Enter again. It must Leave
// as often as it entered before another thread can get in.
struct KorLock {
  std::recursive_mutex mutex;
};

namespace {

KorLock* Create() { return KorNew<KorLock>(); }
void Enter(KorLock* lock) { lock->mutex.lock(); }
void Leave(KorLock* lock) { lock->mutex.unlock(); }
void Destroy(KorLock* lock) { KorDelete(lock); }

const KorLockOps kDefault = {Create, Enter, Leave, Destroy};
KorLockOps current = kDefault;

}  // namespace

KorLockOps& KorPlatformLock() { return current; }
const KorLockOps& KorPlatformLockDefault() { return kDefault; }

// sched_yield hands the processor to another ready thread, if there is one.
void KorPlatformYield() { sched_yield(); }
