// Win32Strings.cpp - string-table entries through LoadStringA.
#include "platform/PlatformStrings.h"

#include <windows.h>

namespace {

// Copies at most size - 1 characters plus a terminating zero. Returns the count copied, or 0 when
// the module has no entry id.
int Load(HINSTANCE module, UINT id, char* buffer, int size) {
  return LoadStringA(module, id, buffer, size);
}

const KorStringOps kDefault = {Load};
KorStringOps current = kDefault;

}  // namespace

KorStringOps& KorPlatformStrings() { return current; }
const KorStringOps& KorPlatformStringsDefault() { return kDefault; }
