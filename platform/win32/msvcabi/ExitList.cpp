// ExitList.cpp - atexit for the DLL: a fixed list, run at process detach.
#include "platform/win32/msvcabi/ExitList.h"

#include <windows.h>

namespace {

typedef void(__cdecl* ExitFunction)();

// The library registers one function per static object with a destructor (a handful);
// the list is fixed so that registering never allocates.
const LONG kCapacity = 64;
ExitFunction exitFunctions[kCapacity];
volatile LONG exitCount = 0;

}  // namespace

// Registers `function` to run at the DLL's process detach. 0 on success, -1 when the list
// is full (the function then never runs).
extern "C" int __cdecl atexit(ExitFunction function) {
  const LONG slot = InterlockedIncrement(&exitCount) - 1;
  if (slot >= kCapacity) {
    InterlockedDecrement(&exitCount);
    return -1;
  }
  exitFunctions[slot] = function;
  return 0;
}

void KorRunExitList() {
  LONG count = exitCount < kCapacity ? exitCount : kCapacity;
  while (count > 0) {
    --count;
    if (exitFunctions[count]) exitFunctions[count]();
    exitFunctions[count] = 0;
  }
  exitCount = 0;
}
