// PlatformIcmp.h - the system ICMP helper library, loaded at run time.
//
// On Windows this is ICMP.DLL with IcmpCreateFile, IcmpCloseHandle and IcmpSendEcho. The
// function types below match those of the library, calling convention included, so the
// addresses that find() returns are called directly.
#ifndef KORUTIL_PLATFORM_ICMP_H
#define KORUTIL_PLATFORM_ICMP_H

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define KORUTIL_WINAPI __stdcall
#else
#define KORUTIL_WINAPI
#endif

struct KorIcmpLibrary;  // a loaded helper library

typedef void* KorIcmpHandle;
// The handle value IcmpCreateFile returns on failure (INVALID_HANDLE_VALUE).
#define KOR_ICMP_INVALID_HANDLE (reinterpret_cast<KorIcmpHandle>(static_cast<intptr_t>(-1)))

// The IP option information record handed to IcmpSendEcho.
struct KorIcmpOptions {
  unsigned char ttl;
  unsigned char tos;
  unsigned char flags;
  unsigned char optionsSize;
  unsigned char* optionsData;
};

// One reply record as IcmpSendEcho writes it into the reply buffer (ICMP_ECHO_REPLY); the
// records of several replies follow each other at this size.
struct KorIcmpEchoReply {
  uint32_t address;    // sender, network order in memory
  uint32_t status;     // KOR_ICMP_SUCCESS for an echo reply; else unreachable, TTL expired...
  uint32_t roundTrip;  // milliseconds
  uint16_t dataSize;   // echoed bytes at `data`
  uint16_t reserved;
  void* data;              // the echoed bytes, inside the reply buffer
  KorIcmpOptions options;  // the reply's IP options
};
enum : uint32_t { KOR_ICMP_SUCCESS = 0 };  // IP_SUCCESS

typedef KorIcmpHandle(KORUTIL_WINAPI* KorIcmpCreateFileFn)();
typedef int(KORUTIL_WINAPI* KorIcmpCloseHandleFn)(KorIcmpHandle handle);
// handle, destination address (network order in memory), request data, its size, options,
// reply buffer, its size, time-out in milliseconds. Returns the number of replies.
typedef uint32_t(KORUTIL_WINAPI* KorIcmpSendEchoFn)(KorIcmpHandle handle, uint32_t address,
                                                    void* data, uint16_t size,
                                                    KorIcmpOptions* options, void* reply,
                                                    uint32_t replySize, uint32_t timeout);
// Any function of the library, before it is cast to its own type.
typedef void (*KorIcmpProc)();

struct KorIcmpOps {
  // Loads the helper library; null when it is missing.
  KorIcmpLibrary* (*load)();
  // The address of the function `name` in the library, or null.
  KorIcmpProc (*find)(KorIcmpLibrary* library, const char* name);
  void (*unload)(KorIcmpLibrary* library);
};

// The operations in use. Tests may replace entries and must restore them.
KorIcmpOps& KorPlatformIcmp();
// The backend's own operations.
const KorIcmpOps& KorPlatformIcmpDefault();

#endif
