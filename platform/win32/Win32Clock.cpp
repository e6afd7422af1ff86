// Win32Clock.cpp - tick counter, sleep and process identifier from the Windows kernel.
#include "platform/PlatformClock.h"

#include <windows.h>

namespace {

uint32_t Tick() { return GetTickCount(); }
void SleepFor(uint32_t milliseconds) { Sleep(milliseconds); }
uint32_t ProcessId() { return GetCurrentProcessId(); }

const KorClockOps kDefault = {Tick, SleepFor, ProcessId};
KorClockOps current = kDefault;

}  // namespace

KorClockOps& KorPlatformClock() { return current; }
const KorClockOps& KorPlatformClockDefault() { return kDefault; }
