// Win32Icmp.cpp - ICMP.DLL, loaded at run time.
#include "platform/PlatformIcmp.h"

#include <windows.h>
#include <ipexport.h>

#include <cstddef>

namespace {

// The neutral option record is handed to IcmpSendEcho as it is.
static_assert(sizeof(KorIcmpOptions) == sizeof(IP_OPTION_INFORMATION), "option record size");
// The options record is passed to IcmpSendEcho by pointer, so its size and field offsets must
// match the Windows record exactly. A mismatch stops the build instead of letting fields be
// misread.
static_assert(offsetof(KorIcmpOptions, optionsSize) == offsetof(IP_OPTION_INFORMATION, OptionsSize),
              "option record layout");
static_assert(offsetof(KorIcmpOptions, optionsData) == offsetof(IP_OPTION_INFORMATION, OptionsData),
              "option record layout");
// Replies are read in place from the buffer that IcmpSendEcho fills, so the reply record must have
// the same size and layout too.
static_assert(sizeof(KorIcmpEchoReply) == sizeof(ICMP_ECHO_REPLY), "reply record size");
static_assert(offsetof(KorIcmpEchoReply, status) == offsetof(ICMP_ECHO_REPLY, Status) &&
                  offsetof(KorIcmpEchoReply, options) == offsetof(ICMP_ECHO_REPLY, Options),
              "reply record layout");
static_assert(KOR_ICMP_SUCCESS == IP_SUCCESS, "reply status of an echo reply");

// The library pointer is the module handle itself, with no wrapper object around it.
HMODULE Native(KorIcmpLibrary* library) { return reinterpret_cast<HMODULE>(library); }

// Returns null when ICMP.DLL cannot be loaded. Each successful load adds a reference that Unload
// takes away.
KorIcmpLibrary* Load() { return reinterpret_cast<KorIcmpLibrary*>(LoadLibraryA("ICMP.DLL")); }

// A null library or name gives null without any lookup. A missing export also gives null.
KorIcmpProc Find(KorIcmpLibrary* library, const char* name) {
  if (!library || !name) return nullptr;
  return reinterpret_cast<KorIcmpProc>(GetProcAddress(Native(library), name));
}

void Unload(KorIcmpLibrary* library) {
  if (library) FreeLibrary(Native(library));
}

// KorPlatformIcmp hands out current by reference, so callers can replace its entries. kDefault
// stays reachable so they can be put back.
const KorIcmpOps kDefault = {Load, Find, Unload};
KorIcmpOps current = kDefault;

}  // namespace

KorIcmpOps& KorPlatformIcmp() { return current; }
const KorIcmpOps& KorPlatformIcmpDefault() { return kDefault; }
