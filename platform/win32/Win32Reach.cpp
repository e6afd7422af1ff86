// Win32Reach.cpp - name resolution over Windows Sockets; ICMP needs no right of its own.
#include "platform/PlatformReach.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>

namespace {

void Say(const char* text, char* why, unsigned size) {
  if (why && size > 0) std::snprintf(why, size, "%s", text);
}

int Resolve(const char* name, char* why, unsigned size) {
  if (!name) return 0;
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    Say("Windows Sockets did not start", why, size);
    return -1;
  }
  int resolved = 1;
  in_addr address;
  if (inet_pton(AF_INET, name, &address) != 1) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(name, nullptr, &hints, &found);
    if (found) freeaddrinfo(found);
    if (status != 0) {
      Say(gai_strerror(status), why, size);
      resolved = 0;
    }
  }
  WSACleanup();
  return resolved;
}

// The ICMP helper library sends echo requests for every user.
int IcmpPermitted() { return 1; }

const KorReachOps kDefault = {Resolve, IcmpPermitted};
KorReachOps current = kDefault;

}  // namespace

KorReachOps& KorPlatformReach() { return current; }
const KorReachOps& KorPlatformReachDefault() { return kDefault; }
