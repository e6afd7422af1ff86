// PlatformClock.h - millisecond tick counter, sleep and process identifier.
//
// Replaceable so that tests can run a clock of their own and sleep without waiting.
#ifndef KORUTIL_PLATFORM_CLOCK_H
#define KORUTIL_PLATFORM_CLOCK_H

#include <cstdint>

struct KorClockOps {
  uint32_t (*tick)();                    // milliseconds since an arbitrary start, wrapping at 2^32
  void (*sleep)(uint32_t milliseconds);  // blocks the calling thread
  uint32_t (*processId)();               // identifier of the current process
};

// The operations in use. Tests may replace entries and must restore them.
KorClockOps& KorPlatformClock();
// The backend's own operations.
const KorClockOps& KorPlatformClockDefault();

#endif
