// ThreadSafeStatics.cpp - the first-use construction of function-local statics in Microsoft's
// C++ ABI, and the DLL's thread-local storage that it needs.
//
// The compiler guards each such static with an int: 0 before construction, -1 while a
// thread constructs it, and afterwards the value of a global epoch counter. A thread whose
// own epoch (_Init_thread_epoch, thread-local) is not below the guard knows the static is
// ready without taking a lock; otherwise it calls _Init_thread_header, which waits while
// another thread constructs and returns with the guard at -1 when the caller is to construct.
#include <windows.h>

#include <climits>

// ---- Thread-local storage -----------------------------------------------------------------
// The compiler puts thread-local variables into ".tls$"; the linker orders ".tls" before and
// ".tls$ZZZ" after it, so these two bytes bracket the template that the loader copies for
// every thread. The loader reads the directory _tls_used and stores the DLL's index in
// _tls_index, through which compiled code finds its thread's copy.
#pragma section(".tls", read, write)
#pragma section(".tls$ZZZ", read, write)
extern "C" {
__declspec(allocate(".tls")) char _tls_start = 0;
__declspec(allocate(".tls$ZZZ")) char _tls_end = 0;
ULONG _tls_index = 0;
}

namespace {
PIMAGE_TLS_CALLBACK const noTlsCallbacks[1] = {0};
}

#if defined(_M_IX86)
// i686 code finds the thread's array of TLS blocks at fs:[_tls_array], offset 0x2C of the
// thread environment block.
__asm__(".globl __tls_array\n.set __tls_array, 0x2c\n");
#endif

extern "C" const IMAGE_TLS_DIRECTORY _tls_used = {reinterpret_cast<ULONG_PTR>(&_tls_start),
                                                  reinterpret_cast<ULONG_PTR>(&_tls_end),
                                                  reinterpret_cast<ULONG_PTR>(&_tls_index),
                                                  reinterpret_cast<ULONG_PTR>(noTlsCallbacks),
                                                  0,
                                                  0};

// ---- Guarded construction -------------------------------------------------------------------
namespace {

const int kConstructing = -1;

SRWLOCK guardLock = SRWLOCK_INIT;
CONDITION_VARIABLE guardChanged = CONDITION_VARIABLE_INIT;
int globalEpoch = INT_MIN;  // raised by every completed construction; under guardLock

}  // namespace

extern "C" {

__declspec(thread) int _Init_thread_epoch = INT_MIN;

void __cdecl _Init_thread_header(int* guard) {
  AcquireSRWLockExclusive(&guardLock);
  for (;;) {
    if (*guard == 0) {
      *guard = kConstructing;  // the caller constructs
      break;
    }
    if (*guard != kConstructing) {
      _Init_thread_epoch = globalEpoch;  // constructed by another thread
      break;
    }
    SleepConditionVariableSRW(&guardChanged, &guardLock, INFINITE, 0);
  }
  ReleaseSRWLockExclusive(&guardLock);
}

void __cdecl _Init_thread_footer(int* guard) {
  AcquireSRWLockExclusive(&guardLock);
  ++globalEpoch;
  *guard = globalEpoch;
  _Init_thread_epoch = globalEpoch;
  ReleaseSRWLockExclusive(&guardLock);
  WakeAllConditionVariable(&guardChanged);
}

void __cdecl _Init_thread_abort(int* guard) {
  AcquireSRWLockExclusive(&guardLock);
  *guard = 0;  // another thread may try again
  ReleaseSRWLockExclusive(&guardLock);
  WakeAllConditionVariable(&guardChanged);
}

}  // extern "C"
