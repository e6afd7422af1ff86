// PosixReach.cpp - name resolution and the right to send ICMP, over the Berkeley socket calls.
#include "platform/PlatformReach.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace {

int Resolve(const char* name, char* why, unsigned size) {
  if (!name) return 0;
  in_addr address;
  if (inet_pton(AF_INET, name, &address) == 1) return 1;
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(name, nullptr, &hints, &found);
  if (found) freeaddrinfo(found);
  if (status == 0) return 1;
  if (why && size > 0) std::snprintf(why, size, "%s", gai_strerror(status));
  return 0;
}

// The library sends through a ping socket where the system admits the process's group,
// else through a raw socket, which needs CAP_NET_RAW: either one opening is enough.
int IcmpPermitted() {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (s < 0) s = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (s >= 0) {
    close(s);
    return 1;
  }
  return errno == EACCES || errno == EPERM ? 0 : -1;
}

const KorReachOps kDefault = {Resolve, IcmpPermitted};
KorReachOps current = kDefault;

}  // namespace

KorReachOps& KorPlatformReach() { return current; }
const KorReachOps& KorPlatformReachDefault() { return kDefault; }
