// FaultInjector.h - makes the n-th fallible step of the library fail, for fault sweeps.
//
// A fallible step is every call of a platform operation that can report failure: file
// open/seek/read/write/exists/replace/remove and the rest of the file table, memory
// allocate/resize/lock, heap allocate/reallocate and the admission of an object of an
// exported class (KorNewExported), lock create, socket start-up/resolve/open/options/send/
// receive, ICMP helper load/find. While armed, the injector counts these steps and makes
// exactly one of them fail: the operation returns its failure value, an allocation returns
// null. It also keeps track of what the library holds (heap and memory blocks, open files,
// locked blocks, held locks, sockets, socket start-ups, helper libraries) so that a sweep can
// check that a run cut short by a fault gives everything back, and it records the error
// messages the library shows instead of showing them. Beneath it lie the tables in use
// before, or the tables it is given (a scripted fake, say): every operation it does not fail
// goes there, and the clock, strings and windows tables are theirs unchanged.
//
// A sweep runs a scenario with step 1 failing, then step 2, and so on, until a run sees no
// injection: at that point every step of the scenario has failed once.
#ifndef KORUTIL_TESTS_FAULTINJECTOR_H
#define KORUTIL_TESTS_FAULTINJECTOR_H

#include <functional>
#include <string>

#include "platform/PlatformTables.h"

class FaultInjector {
public:
  // How the chosen step fails. kShort makes a file read or write move half of what was asked
  // (at least one byte less) instead of failing; every other step still fails outright.
  enum Mode { kFail, kShort };

  // Installs the counting operations in the platform tables over the tables in use, or over
  // `beneath`, which it puts in use whole; the destructor puts back every table as it found
  // it. One injector at a time.
  FaultInjector();
  explicit FaultInjector(const KorPlatformTables& beneath);
  ~FaultInjector();
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

  // The step (from 1) that the next armed stretch makes fail; 0 fails none.
  void Target(long step, Mode mode = kFail);
  // Counts steps between Arm and Disarm; several stretches in one run count on.
  void Arm();
  void Disarm();

  long Steps() const;              // steps counted since Target
  bool Injected() const;           // whether the target step was reached
  std::string InjectedAt() const;  // the operation that was made to fail, or ""

  // What the library holds now, counting only what it took while the injector was installed.
  int HeapBlocks() const;
  int MemoryBlocks() const;
  int OpenFiles() const;
  int LockedBlocks() const;  // memory locks not yet unlocked
  int HeldLocks() const;     // lock entries not yet left
  int Messages() const;      // error messages shown since Target
  int OpenSockets() const;
  int NetStarts() const;      // socket start-ups not yet cleaned up
  int IcmpLibraries() const;  // helper libraries not yet unloaded
};

// Arms `injector` for the life of the scope.
class ArmedScope {
public:
  explicit ArmedScope(FaultInjector& injector) : m_injector(injector) { m_injector.Arm(); }
  ~ArmedScope() { m_injector.Disarm(); }
  ArmedScope(const ArmedScope&) = delete;
  ArmedScope& operator=(const ArmedScope&) = delete;

private:
  FaultInjector& m_injector;
};

// Runs `scenario` with step 1, 2, 3, ... failing until a run reaches no injection, or until
// `limit` runs. Returns the number of injection points covered (the runs that injected), or
// -1 when the limit was reached first. The scenario arms the injector around what it sweeps.
long RunFaultSweep(FaultInjector& injector, FaultInjector::Mode mode,
                   const std::function<void(FaultInjector&)>& scenario, long limit = 20000);

#endif
