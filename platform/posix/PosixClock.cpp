// PosixClock.cpp - tick counter from the monotonic clock, sleep and process identifier.
#include "platform/PlatformClock.h"

#include <errno.h>
#include <time.h>
#include <unistd.h>

namespace {

uint32_t Tick() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);  // wraps like the Windows tick count
}

void SleepFor(uint32_t milliseconds) {
  timespec wait;
  wait.tv_sec = milliseconds / 1000u;
  wait.tv_nsec = static_cast<long>(milliseconds % 1000u) * 1000000L;
  int saved = errno;  // callers read the last socket error after sleeping
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
  errno = saved;
}

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

const KorClockOps kDefault = {Tick, SleepFor, ProcessId};
KorClockOps current = kDefault;

}  // namespace

KorClockOps& KorPlatformClock() { return current; }
const KorClockOps& KorPlatformClockDefault() { return kDefault; }
