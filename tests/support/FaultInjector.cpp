// FaultInjector.cpp - counting platform tables and nothrow allocations that fail on demand.
#include "support/FaultInjector.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>

#include "platform/PlatformFile.h"
#include "platform/PlatformHeap.h"
#include "platform/PlatformLock.h"
#include "platform/PlatformMemory.h"
#include "platform/PlatformMessage.h"

namespace {

// Plain globals: the hooks are plain function pointers and the tests run on one thread.
struct State {
  bool installed = false;
  bool armed = false;
  long target = 0;
  long steps = 0;
  bool injected = false;
  FaultInjector::Mode mode = FaultInjector::kFail;
  const char* injectedAt = "";
  int messages = 0;
  int lockedBlocks = 0;
  int heldLocks = 0;
  // What the library took while the injector was installed. The sets allocate with the
  // throwing operator new, which the injector never counts.
  std::set<void*> heap;
  std::set<void*> memory;
  std::set<KorFile> files;
  KorFileOps file{};
  KorMemoryOps mem{};
  KorHeapOps heapOps{};
  KorLockOps lock{};
  KorMessageOps message{};
};

State& S() {
  static State* state = new State;  // never destroyed: the hooks may run during exit
  return *state;
}

// Counts one fallible step; true when it is the one to fail.
bool Fail(const char* what) {
  State& s = S();
  if (!s.installed || !s.armed) return false;
  ++s.steps;
  if (s.steps != s.target) return false;
  s.injected = true;
  s.injectedAt = what;
  return true;
}

// Whether the step just counted should come up short rather than fail.
bool Short() { return S().mode == FaultInjector::kShort; }

long ShortCount(long count) { return count > 1 ? count / 2 : 0; }

// ---- file ----
KorFile FileOpen(const char* path, unsigned int flags) {
  if (Fail("file.open")) return KOR_FILE_NONE;
  KorFile f = S().file.open(path, flags);
  if (f != KOR_FILE_NONE) S().files.insert(f);
  return f;
}
long FileSeek(KorFile f, long offset, int origin) {
  if (Fail("file.seek")) return -1;
  return S().file.seek(f, offset, origin);
}
long FileRead(KorFile f, void* buffer, long count) {
  if (Fail("file.read")) {
    if (!Short()) return -1;
    return S().file.read(f, buffer, ShortCount(count));
  }
  return S().file.read(f, buffer, count);
}
long FileWrite(KorFile f, const void* buffer, long count) {
  if (Fail("file.write")) {
    if (!Short()) return -1;
    return S().file.write(f, buffer, ShortCount(count));
  }
  return S().file.write(f, buffer, count);
}
void FileClose(KorFile f) {
  S().files.erase(f);
  S().file.close(f);
}
int FileExists(const char* path) {
  if (Fail("file.exists")) return 0;
  return S().file.exists(path);
}
int FileReplace(const char* from, const char* to) {
  if (Fail("file.replace")) return 0;
  return S().file.replace(from, to);
}
int FileRemove(const char* path) {
  if (Fail("file.remove")) return 0;
  return S().file.remove(path);
}
int FileResolve(const char* path, char* out, unsigned size) {
  if (Fail("file.resolve")) return 0;
  return S().file.resolve(path, out, size);
}
int FileInspect(const char* path, KorFileFacts* facts) {
  if (Fail("file.inspect")) return 0;
  return S().file.inspect(path, facts);
}
KorFile FileCreateBeside(const char* target, char* name, unsigned size) {
  if (Fail("file.createBeside")) return KOR_FILE_NONE;
  KorFile f = S().file.createBeside(target, name, size);
  if (f != KOR_FILE_NONE) S().files.insert(f);
  return f;
}
int FileResize(KorFile f, long length) {
  if (Fail("file.resize")) return 0;
  return S().file.resize(f, length);
}
int FileFlush(KorFile f) {
  if (Fail("file.flush")) return 0;
  return S().file.flush(f);
}
int FileFlushFolder(const char* path) {
  if (Fail("file.flushFolder")) return 0;
  return S().file.flushFolder(path);
}
int FileLock(KorFile f) {
  if (Fail("file.lock")) return 0;
  return S().file.lock(f);
}
int FileIsFileAt(KorFile f, const char* path) {
  if (Fail("file.isFileAt")) return 0;
  return S().file.isFileAt(f, path);
}
int FileLastError() { return S().file.lastError(); }
void FileDescribeError(int error, char* out, unsigned size) { S().file.describeError(error, out, size); }

// ---- movable memory ----
KorMemory MemAllocate(std::size_t size) {
  if (Fail("memory.allocate")) return nullptr;
  KorMemory block = S().mem.allocate(size);
  if (block) S().memory.insert(block);
  return block;
}
KorMemory MemResize(KorMemory block, std::size_t size) {
  if (Fail("memory.resize")) return nullptr;
  KorMemory grown = S().mem.resize(block, size);
  if (grown && S().memory.erase(block)) S().memory.insert(grown);
  return grown;
}
void* MemLock(KorMemory block) {
  if (Fail("memory.lock")) return nullptr;
  void* data = S().mem.lock(block);
  if (data) ++S().lockedBlocks;
  return data;
}
void MemUnlock(KorMemory block) {
  --S().lockedBlocks;
  S().mem.unlock(block);
}
void MemRelease(KorMemory block) {
  S().memory.erase(block);
  S().mem.release(block);
}

// ---- heap ----
void* HeapAllocate(std::size_t size) {
  if (Fail("heap.allocate")) return nullptr;
  void* block = S().heapOps.allocate(size);
  if (block) S().heap.insert(block);
  return block;
}
void* HeapReallocate(void* block, std::size_t size) {
  if (Fail("heap.reallocate")) return nullptr;
  void* grown = S().heapOps.reallocate(block, size);
  if (grown && S().heap.erase(block)) S().heap.insert(grown);
  return grown;
}
void HeapRelease(void* block) {
  S().heap.erase(block);
  S().heapOps.release(block);
}

// ---- lock ----
KorLock* LockCreate() {
  if (Fail("lock.create")) return nullptr;
  return S().lock.create();
}
void LockEnter(KorLock* lock) {
  ++S().heldLocks;
  S().lock.enter(lock);
}
void LockLeave(KorLock* lock) {
  --S().heldLocks;
  S().lock.leave(lock);
}

// ---- message ----
void ShowError(const char*, const char*) { ++S().messages; }

}  // namespace

// The nothrow forms of operator new count as fallible steps. They forward to the throwing
// forms so that AddressSanitizer pairs every block with the matching delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (Fail("new")) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (Fail("new[]")) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

FaultInjector::FaultInjector() {
  State& s = S();
  s.file = KorPlatformFile();
  s.mem = KorPlatformMemory();
  s.heapOps = KorPlatformHeap();
  s.lock = KorPlatformLock();
  s.message = KorPlatformMessage();
  s.heap.clear();
  s.memory.clear();
  s.files.clear();
  s.lockedBlocks = s.heldLocks = 0;
  KorPlatformFile() = {FileOpen,        FileSeek,         FileRead,       FileWrite,
                       FileClose,       FileExists,       FileReplace,    FileRemove,
                       FileResolve,     FileInspect,      FileCreateBeside, FileResize,
                       FileFlush,       FileFlushFolder,  FileLock,       FileIsFileAt,
                       FileLastError,   FileDescribeError};
  KorPlatformMemory() = {MemAllocate, MemResize, MemLock, MemUnlock, MemRelease};
  KorPlatformHeap() = {HeapAllocate, HeapRelease, HeapReallocate};
  KorLockOps& lock = KorPlatformLock();
  lock.create = LockCreate;
  lock.enter = LockEnter;
  lock.leave = LockLeave;
  KorPlatformMessage().showError = ShowError;
  Target(0);
  s.installed = true;
}

FaultInjector::~FaultInjector() {
  State& s = S();
  s.installed = false;
  s.armed = false;
  KorPlatformFile() = s.file;
  KorPlatformMemory() = s.mem;
  KorPlatformHeap() = s.heapOps;
  KorPlatformLock() = s.lock;
  KorPlatformMessage() = s.message;
}

void FaultInjector::Target(long step, Mode mode) {
  State& s = S();
  s.target = step;
  s.mode = mode;
  s.steps = 0;
  s.injected = false;
  s.injectedAt = "";
  s.messages = 0;
}

void FaultInjector::Arm() { S().armed = true; }
void FaultInjector::Disarm() { S().armed = false; }
long FaultInjector::Steps() const { return S().steps; }
bool FaultInjector::Injected() const { return S().injected; }
std::string FaultInjector::InjectedAt() const { return S().injectedAt; }
int FaultInjector::HeapBlocks() const { return static_cast<int>(S().heap.size()); }
int FaultInjector::MemoryBlocks() const { return static_cast<int>(S().memory.size()); }
int FaultInjector::OpenFiles() const { return static_cast<int>(S().files.size()); }
int FaultInjector::LockedBlocks() const { return S().lockedBlocks; }
int FaultInjector::HeldLocks() const { return S().heldLocks; }
int FaultInjector::Messages() const { return S().messages; }

long RunFaultSweep(FaultInjector& injector, FaultInjector::Mode mode,
                   const std::function<void(FaultInjector&)>& scenario, long limit) {
  // KORUTIL_SWEEP_TRACE=1 names each run on standard error before it starts, for a run
  // that crashes before GoogleTest can show its trace.
  const bool trace = std::getenv("KORUTIL_SWEEP_TRACE") != nullptr;
  for (long n = 1; n <= limit; ++n) {
    if (trace) std::fprintf(stderr, "[ sweep    ] step %ld failing\n", n);
    injector.Target(n, mode);
    {
      SCOPED_TRACE("step " + std::to_string(n) + " failing");
      scenario(injector);
    }
    injector.Disarm();
    const bool injected = injector.Injected();
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "sweep stopped at step " << n << " (" << injector.InjectedAt() << ")";
      return -1;
    }
    if (!injected) return n - 1;
  }
  return -1;
}
