// PlatformLock.h - the library's lock, in its own terms.
//
// A critical section on Windows, a recursive mutex elsewhere. The operations are reached
// through a replaceable table so that tests can count or fail them.
#ifndef KORUTIL_PLATFORM_LOCK_H
#define KORUTIL_PLATFORM_LOCK_H

struct KorLock;

struct KorLockOps {
  KorLock* (*create)();          // a new unlocked lock, or null when none can be had
  void (*enter)(KorLock* lock);  // waits for the lock; the owner may enter again
  void (*leave)(KorLock* lock);
  void (*destroy)(KorLock* lock);  // the lock must not be held
};

// The operations in use. Tests may replace entries and must restore them.
KorLockOps& KorPlatformLock();
// The backend's own operations.
const KorLockOps& KorPlatformLockDefault();

// Gives the rest of the calling thread's time slice to another thread (for short spins).
void KorPlatformYield();

#endif
