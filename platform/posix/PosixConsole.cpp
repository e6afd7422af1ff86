// PosixConsole.cpp - standard streams on a POSIX system: bytes already, no code pages.
#include "platform/PlatformConsole.h"

#include <unistd.h>

namespace {

int ErrorIsTerminal() { return isatty(STDERR_FILENO) == 1 ? 1 : 0; }

// Streams carry bytes unchanged and terminals take the locale's encoding: nothing to do.
KorConsoleCodePages UseUtf8() { return {0, 0}; }
void Restore(KorConsoleCodePages) {}

const KorConsoleOps kDefault = {ErrorIsTerminal, UseUtf8, Restore};
KorConsoleOps current = kDefault;

}  // namespace

KorConsoleOps& KorPlatformConsole() { return current; }
const KorConsoleOps& KorPlatformConsoleDefault() { return kDefault; }
