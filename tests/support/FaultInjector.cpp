// FaultInjector.cpp - counting platform tables that fail on demand.
#include "support/FaultInjector.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/PlatformTables.h"

namespace {

// Plain globals: the hooks are plain function pointers and the tests run on one thread.
struct State {
  // Fail counts steps only while both installed and armed are true. installed spans the injector's
  // lifetime; armed is switched by Arm and Disarm.
  bool installed = false;
  bool armed = false;
  // target is the 1-based step that fails. 0 means no step does, because steps is already at least
  // 1 when it is compared.
  long target = 0;
  long steps = 0;
  bool injected = false;
  FaultInjector::Mode mode = FaultInjector::kFail;
  const char* injectedAt = "";
  // messages counts showError calls since the last Target.
  int messages = 0;
  // Both are running balances. lockedBlocks rises on each successful memory lock and falls on each
  // unlock; heldLocks rises on each lock enter and falls on each leave.
  int lockedBlocks = 0;
  int heldLocks = 0;
  // What the library took while the injector was installed. The sets allocate with the
  // throwing operator new, which the injector never counts.
  std::set<void*> heap;
  std::set<void*> memory;
  std::set<KorFile> files;
  std::set<KorSocket> sockets;
  // These are balances too: successful startups minus cleanups, and successful loads minus
  // unloads.
  int netStarts = 0;
  int icmpLibraries = 0;
  // Only NetFail sets netInjected, so parse, cleanup and close leave it as it was.
  bool netInjected = false;  // the last failed socket call was made to fail here
  // The tables in use before the injector, put back when it goes.
  KorPlatformTables restore{};
  // The tables beneath the injector; every operation it does not fail goes there.
  KorPlatformTables beneath{};
  // These references are bound to fields of beneath, so the copy assigned to beneath in the
  // constructor is what each hook forwards to.
  KorFileOps& file = beneath.file;
  KorMemoryOps& mem = beneath.memory;
  KorHeapOps& heapOps = beneath.heap;
  KorLockOps& lock = beneath.lock;
  KorNetOps& net = beneath.net;
  KorIcmpOps& icmp = beneath.icmp;
};

State& S() {
  // The state object is deliberately leaked.
  static State* state = new State;  // never destroyed: the hooks may run during exit
  return *state;
}

// Counts one fallible step; true when it is the one to fail.
bool Fail(const char* what) {
  State& s = S();
  // While disarmed nothing is counted, so setup work done before Arm does not use up step numbers.
  if (!s.installed || !s.armed) return false;
  ++s.steps;
  // With target 3, the first two counted calls pass, the third fails, and calls 4 and later pass
  // again.
  if (s.steps != s.target) return false;
  s.injected = true;
  s.injectedAt = what;
  return true;
}

// Whether the step just counted should come up short rather than fail.
bool Short() { return S().mode == FaultInjector::kShort; }

// The short count halves the request: 7 becomes 3, 2 becomes 1, and 1 or 0 becomes 0.
long ShortCount(long count) { return count > 1 ? count / 2 : 0; }

// ---- file ----
KorFile FileOpen(const char* path, unsigned int flags) {
  // A failed open never reaches the table beneath and adds nothing to files.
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
  // In kFail mode the read returns -1. In kShort mode the real read is still made, but for half
  // the bytes.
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
// Close is not a fallible step; the handle leaves the tracked set even if it was opened before
// installation.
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
// The error queries pass straight through without being counted, so asking for an error never
// consumes a step.
int FileLastError() { return S().file.lastError(); }
void FileDescribeError(int error, char* out, unsigned size) {
  S().file.describeError(error, out, size);
}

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
  // The new block replaces the tracked one only when the old block was being tracked, so blocks
  // from before installation are not adopted. On failure the old block stays tracked.
  if (grown && S().memory.erase(block)) S().memory.insert(grown);
  return grown;
}
void* MemLock(KorMemory block) {
  if (Fail("memory.lock")) return nullptr;
  void* data = S().mem.lock(block);
  // Only a lock that returns data counts, while every unlock subtracts, so an unlock without a
  // matching lock drives the count negative.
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
  // This follows the same tracking rule as the memory resize.
  if (grown && S().heap.erase(block)) S().heap.insert(grown);
  return grown;
}
void HeapRelease(void* block) {
  S().heap.erase(block);
  S().heapOps.release(block);
}
int HeapAdmit(std::size_t size) {
  // The admit check is reported under the step name "new".
  if (Fail("new")) return 0;
  return S().heapOps.admit(size);
}

// ---- lock ----
KorLock* LockCreate() {
  if (Fail("lock.create")) return nullptr;
  return S().lock.create();
}
void LockEnter(KorLock* lock) {
  // Entering and leaving are never failed; only the balance is tracked.
  ++S().heldLocks;
  S().lock.enter(lock);
}
void LockLeave(KorLock* lock) {
  --S().heldLocks;
  S().lock.leave(lock);
}

// ---- message ----
void ShowError(const char*, const char*) { ++S().messages; }

// ---- sockets ----
// A socket call made to fail reports this error (not one the library reacts to).
const int kInjectedNetError = 10050;

// The outcome of every counted socket call is stored, so NetLastError reports kInjectedNetError
// only after a call that was made to fail.
bool NetFail(const char* what) {
  S().netInjected = Fail(what);
  return S().netInjected;
}
int NetStartup(uint16_t version) {
  if (NetFail("net.startup")) return kInjectedNetError;
  const int error = S().net.startup(version);
  // Only successful startups are counted, while each cleanup subtracts one.
  if (!error) ++S().netStarts;
  return error;
}
void NetCleanup() {
  --S().netStarts;
  S().net.cleanup();
}
uint32_t NetParse(const char* text) { return S().net.parseAddress(text); }
int NetResolve(const char* name, uint32_t* address) {
  if (NetFail("net.resolve")) return 0;
  return S().net.resolve(name, address);
}
int NetProtocol() {
  if (NetFail("net.icmpProtocol")) return -1;
  return S().net.icmpProtocol();
}
KorSocket NetOpenRaw(int protocol) {
  if (NetFail("net.openRaw")) return kKorNoSocket;
  const KorSocket socket = S().net.openRaw(protocol);
  if (socket != kKorNoSocket) S().sockets.insert(socket);
  return socket;
}
int NetSetTimeout(KorSocket socket, int which, int milliseconds) {
  if (NetFail("net.setTimeout")) return -1;
  return S().net.setTimeout(socket, which, milliseconds);
}
int NetSetNonBlocking(KorSocket socket) {
  if (NetFail("net.setNonBlocking")) return -1;
  return S().net.setNonBlocking(socket);
}
int NetSendTo(KorSocket socket, const void* data, int length, uint32_t address) {
  if (NetFail("net.sendTo")) return -1;
  return S().net.sendTo(socket, data, length, address);
}
int NetReceiveFrom(KorSocket socket, void* buffer, int size, uint32_t* from) {
  if (NetFail("net.receiveFrom")) return -1;
  return S().net.receiveFrom(socket, buffer, size, from);
}
// The error comes from the real table whenever the last counted socket call was not made to fail.
int NetLastError() { return S().netInjected ? kInjectedNetError : S().net.lastError(); }
void NetClose(KorSocket socket) {
  S().sockets.erase(socket);
  S().net.close(socket);
}

// ---- ICMP helper library ----
KorIcmpLibrary* IcmpLoad() {
  if (Fail("icmp.load")) return nullptr;
  KorIcmpLibrary* library = S().icmp.load();
  if (library) ++S().icmpLibraries;
  return library;
}
KorIcmpProc IcmpFind(KorIcmpLibrary* library, const char* name) {
  if (Fail("icmp.find")) return nullptr;
  return S().icmp.find(library, name);
}
void IcmpUnload(KorIcmpLibrary* library) {
  --S().icmpLibraries;
  S().icmp.unload(library);
}

}  // namespace

// With no argument, the injector wraps whatever tables are current.
FaultInjector::FaultInjector() : FaultInjector(KorPlatformCurrentTables()) {}

FaultInjector::FaultInjector(const KorPlatformTables& beneath) {
  State& s = S();
  // The current tables are saved before KorPlatformUseTables makes the given ones current. The
  // hook tables assigned below then replace those entries, and the forwarding copy stays in
  // beneath.
  s.restore = KorPlatformCurrentTables();
  s.beneath = beneath;
  KorPlatformUseTables(beneath);
  // Tracking restarts here, so the counts cover only what the library takes while this injector is
  // installed.
  s.heap.clear();
  s.memory.clear();
  s.files.clear();
  s.sockets.clear();
  s.lockedBlocks = s.heldLocks = s.netStarts = s.icmpLibraries = 0;
  s.netInjected = false;
  KorPlatformFile() = {
      FileOpen,    FileSeek,        FileRead,    FileWrite,    FileClose,        FileExists,
      FileReplace, FileRemove,      FileResolve, FileInspect,  FileCreateBeside, FileResize,
      FileFlush,   FileFlushFolder, FileLock,    FileIsFileAt, FileLastError,    FileDescribeError};
  KorPlatformMemory() = {MemAllocate, MemResize, MemLock, MemUnlock, MemRelease};
  KorPlatformHeap() = {HeapAllocate, HeapRelease, HeapReallocate, HeapAdmit};
  // In the lock table only create, enter and leave are replaced; the other entries stay as beneath
  // has them.
  KorLockOps& lock = KorPlatformLock();
  lock.create = LockCreate;
  lock.enter = LockEnter;
  lock.leave = LockLeave;
  // In the message table only showError is replaced.
  KorPlatformMessage().showError = ShowError;
  KorPlatformNet() = {NetStartup,  NetCleanup,     NetParse,      NetResolve,
                      NetProtocol, NetOpenRaw,     NetSetTimeout, NetSetNonBlocking,
                      NetSendTo,   NetReceiveFrom, NetLastError,  NetClose};
  KorPlatformIcmp() = {IcmpLoad, IcmpFind, IcmpUnload};
  // Target(0) resets the counters with no step chosen. installed is set last, so nothing during
  // installation is counted.
  Target(0);
  s.installed = true;
}

FaultInjector::~FaultInjector() {
  State& s = S();
  // Counting stops before the saved tables are put back.
  s.installed = false;
  s.armed = false;
  KorPlatformUseTables(s.restore);
}

// Target resets the counts but leaves armed unchanged; a scenario still has to call Arm for its
// steps to count.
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
int FaultInjector::OpenSockets() const { return static_cast<int>(S().sockets.size()); }
int FaultInjector::NetStarts() const { return S().netStarts; }
int FaultInjector::IcmpLibraries() const { return S().icmpLibraries; }

// RunFaultSweep runs the scenario once for each step n from 1 to limit, failing step n each time.
// It stops at the first run where no fault was injected and returns n - 1, the number of fallible
// steps. For example, a scenario with 3 such steps runs four times and returns 3. It returns -1
// when a test failure shows up, or when limit is reached and every run was injected.
long RunFaultSweep(FaultInjector& injector, FaultInjector::Mode mode,
                   const std::function<void(FaultInjector&)>& scenario, long limit) {
  // KORUTIL_SWEEP_TRACE=1 names each run on standard error before it starts, for a run
  // that crashes before GoogleTest can show its trace.
  const bool trace = std::getenv("KORUTIL_SWEEP_TRACE") != nullptr;
  for (long n = 1; n <= limit; ++n) {
    if (trace) std::fprintf(stderr, "[ sweep    ] step %ld failing\n", n);
    // Target does not arm, so the scenario decides where counting starts by calling Arm.
    injector.Target(n, mode);
    {
      SCOPED_TRACE("step " + std::to_string(n) + " failing");
      scenario(injector);
    }
    // Disarming right after the scenario leaves any platform calls made before the next Target
    // uncounted.
    injector.Disarm();
    const bool injected = injector.Injected();
    // HasFailure covers the whole test so far, so a failure from before the sweep also stops it at
    // step 1.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "sweep stopped at step " << n << " (" << injector.InjectedAt() << ")";
      return -1;
    }
    if (!injected) return n - 1;
  }
  return -1;
}
