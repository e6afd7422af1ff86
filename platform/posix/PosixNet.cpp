// PosixNet.cpp - IPv4 addresses and raw ICMP sockets over the Berkeley socket calls.
//
// Nothing needs starting on Linux, and raw sockets need root or the raw-socket capability.
#include "platform/PlatformNet.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

namespace {

// KorSocket holds the descriptor number; this cast turns it back into one for the socket calls.
int Native(KorSocket socket) { return static_cast<int>(socket); }

// Returns 0 for success whatever version is asked for, since nothing needs starting.
int Startup(uint16_t /*version*/) { return 0; }
void Cleanup() {}

// inet_addr returns the address in network byte order, or INADDR_NONE for text it cannot parse. A
// null pointer gives kKorAddressNone.
uint32_t ParseAddress(const char* text) { return text ? inet_addr(text) : kKorAddressNone; }

int Resolve(const char* name, uint32_t* address) {
  if (!name || !*name || !address) return 0;
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;  // IPv4 only
  addrinfo* found = nullptr;
  // getaddrinfo may return several entries. The first IPv4 one is copied, still in network byte
  // order.
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return 0;
  int ok = 0;
  for (addrinfo* entry = found; entry; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addr && entry->ai_addrlen >= sizeof(sockaddr_in)) {
      std::memcpy(address, &reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr, 4);
      ok = 1;
      break;
    }
  }
  // Reached on both the found and not-found paths, so the list is always freed.
  freeaddrinfo(found);
  return ok;
}

int IcmpProtocol() {
  // Minimal systems may lack the protocol database; the number of ICMP is fixed.
  const protoent* entry = getprotobyname("icmp");
  return entry ? entry->p_proto : IPPROTO_ICMP;
}

KorSocket OpenRaw(int protocol) {
  int s = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, protocol);
  return s < 0 ? kKorNoSocket : static_cast<KorSocket>(s);
}

// 2500 ms becomes 2 s and 500000 µs. Any `which` other than KOR_NET_SEND_TIMEOUT sets the receive
// timeout.
int SetTimeout(KorSocket socket, int which, int milliseconds) {
  timeval value;
  value.tv_sec = milliseconds / 1000;
  value.tv_usec = (milliseconds % 1000) * 1000;
  int option = which == KOR_NET_SEND_TIMEOUT ? SO_SNDTIMEO : SO_RCVTIMEO;
  return setsockopt(Native(socket), SOL_SOCKET, option, &value, sizeof value) < 0 ? -1 : 0;
}

int SetNonBlocking(KorSocket socket) {
  int on = 1;
  // FIONBIO with a nonzero value turns on non-blocking mode.
  return ioctl(Native(socket), FIONBIO, &on) < 0 ? -1 : 0;
}

int SendTo(KorSocket socket, const void* data, int length, uint32_t address) {
  if (length < 0) return -1;
  sockaddr_in to;
  std::memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
  ssize_t sent = sendto(Native(socket), data, static_cast<size_t>(length), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return sent < 0 ? -1 : static_cast<int>(sent);
}

// `from` may be null. On a raw IPv4 socket, the received bytes begin with the IP header.
int ReceiveFrom(KorSocket socket, void* buffer, int size, uint32_t* from) {
  if (size < 0) return -1;
  sockaddr_in sender;
  std::memset(&sender, 0, sizeof sender);
  socklen_t length = sizeof sender;
  ssize_t received = recvfrom(Native(socket), buffer, static_cast<size_t>(size), 0,
                              reinterpret_cast<sockaddr*>(&sender), &length);
  if (received < 0) return -1;
  if (from) *from = sender.sin_addr.s_addr;
  return static_cast<int>(received);
}

// Both a non-blocking socket with no data and an expired SO_RCVTIMEO report EAGAIN, which maps to
// KOR_NET_WOULDBLOCK. Other codes pass through, and 0 becomes -1, so a failure never reads as
// success.
int LastError() {
  int code = errno;
  if (code == EAGAIN || code == EWOULDBLOCK) return KOR_NET_WOULDBLOCK;
  if (code == ETIMEDOUT) return KOR_NET_TIMEDOUT;
  return code ? code : -1;
}

void Close(KorSocket socket) { close(Native(socket)); }

const KorNetOps kDefault = {Startup,      Cleanup,     ParseAddress, Resolve,
                            IcmpProtocol, OpenRaw,     SetTimeout,   SetNonBlocking,
                            SendTo,       ReceiveFrom, LastError,    Close};
KorNetOps current = kDefault;

}  // namespace

KorNetOps& KorPlatformNet() { return current; }
const KorNetOps& KorPlatformNetDefault() { return kDefault; }
