// PlatformTables.h - every table of platform operations at once, for tests that replace
// several and must give all of them back.
#ifndef KORUTIL_PLATFORM_TABLES_H
#define KORUTIL_PLATFORM_TABLES_H

#include "platform/PlatformClock.h"
#include "platform/PlatformFile.h"
#include "platform/PlatformHeap.h"
#include "platform/PlatformIcmp.h"
#include "platform/PlatformLock.h"
#include "platform/PlatformMemory.h"
#include "platform/PlatformMessage.h"
#include "platform/PlatformNet.h"
#include "platform/PlatformStrings.h"
#include "platform/PlatformWindows.h"

struct KorPlatformTables {
  KorClockOps clock;
  KorFileOps file;
  KorHeapOps heap;
  KorIcmpOps icmp;
  KorLockOps lock;
  KorMemoryOps memory;
  KorMessageOps message;
  KorNetOps net;
  KorStringOps strings;
  KorWindowOps windows;
};

// The tables in use now.
KorPlatformTables KorPlatformCurrentTables();
// Puts `tables` in use, every one of them.
void KorPlatformUseTables(const KorPlatformTables& tables);

#endif
