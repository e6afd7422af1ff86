// Win32Lock.cpp - the lock as a critical section.
#include "platform/PlatformLock.h"

#include <windows.h>

#include "platform/PlatformHeap.h"

// Callers hold only a pointer to this struct, so the critical section never leaves this file.
struct KorLock {
  CRITICAL_SECTION section;
};

namespace {

// Returns null when KorNew fails; the section is initialised only on success. A critical section
// lets the thread that holds it enter again, and each Enter then needs its own Leave.
KorLock* Create() {
  KorLock* lock = KorNew<KorLock>();
  if (lock) InitializeCriticalSection(&lock->section);
  return lock;
}
void Enter(KorLock* lock) { EnterCriticalSection(&lock->section); }
void Leave(KorLock* lock) { LeaveCriticalSection(&lock->section); }
void Destroy(KorLock* lock) {
  DeleteCriticalSection(&lock->section);
  KorDelete(lock);
}

const KorLockOps kDefault = {Create, Enter, Leave, Destroy};
KorLockOps current = kDefault;

}  // namespace

KorLockOps& KorPlatformLock() { return current; }
const KorLockOps& KorPlatformLockDefault() { return kDefault; }

// Gives the rest of the time slice to another ready thread, and returns at once when there is
// none.
void KorPlatformYield() { SwitchToThread(); }
