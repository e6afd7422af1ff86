// PlatformTables.cpp - every table of platform operations at once.
#include "platform/PlatformTables.h"

// Copies each of the ten tables now in use by value, so a test can keep the whole set before
// replacing entries.
KorPlatformTables KorPlatformCurrentTables() {
  return {KorPlatformClock(),   KorPlatformFile(),   KorPlatformHeap(),    KorPlatformIcmp(),
          KorPlatformLock(),    KorPlatformMemory(), KorPlatformMessage(), KorPlatformNet(),
          KorPlatformStrings(), KorPlatformWindows()};
}

// Overwrites each live table with its saved copy, so every entry a test changed returns to the
// captured values.
void KorPlatformUseTables(const KorPlatformTables& tables) {
  KorPlatformClock() = tables.clock;
  KorPlatformFile() = tables.file;
  KorPlatformHeap() = tables.heap;
  KorPlatformIcmp() = tables.icmp;
  KorPlatformLock() = tables.lock;
  KorPlatformMemory() = tables.memory;
  KorPlatformMessage() = tables.message;
  KorPlatformNet() = tables.net;
  KorPlatformStrings() = tables.strings;
  KorPlatformWindows() = tables.windows;
}
