// Win32Net.cpp - Windows Sockets: start-up, IPv4 addresses and raw ICMP sockets.
#include "platform/PlatformNet.h"

#include <winsock2.h>
#include <windows.h>

#include <cstring>

namespace {

// LastError passes Winsock codes through unchanged, so the neutral constants that callers compare
// against must equal them.
static_assert(WSAETIMEDOUT == KOR_NET_TIMEDOUT, "time-out code differs");
static_assert(WSAEWOULDBLOCK == KOR_NET_WOULDBLOCK, "would-block code differs");

// KorSocket carries the SOCKET value itself.
SOCKET Native(KorSocket socket) { return static_cast<SOCKET>(socket); }

// Returns WSAStartup's error code unchanged, 0 on success. Each successful Startup must be matched
// by one Cleanup.
int Startup(uint16_t version) {
  WSADATA data;
  return WSAStartup(version, &data);
}

void Cleanup() { WSACleanup(); }

// A null text gives kKorAddressNone without a call. Otherwise the address comes in network byte
// order.
uint32_t ParseAddress(const char* text) { return text ? inet_addr(text) : kKorAddressNone; }

// Winsock owns the hostent, so the first address is copied out at once, in network byte order.
// Returns 1 when an address was stored and 0 otherwise.
int Resolve(const char* name, uint32_t* address) {
  if (!name || !address) return 0;
  const hostent* entry = gethostbyname(name);
  // IPv4 entries only: anything else would not fit the 4-byte address.
  if (!entry || entry->h_addrtype != AF_INET || entry->h_length != 4 || !entry->h_addr_list ||
      !entry->h_addr_list[0])
    return 0;
  std::memcpy(address, entry->h_addr_list[0], 4);
  return 1;
}

// Returns -1 when the protocol database has no "icmp" entry.
int IcmpProtocol() {
  const protoent* entry = getprotobyname("icmp");
  return entry ? entry->p_proto : -1;
}

KorSocket OpenRaw(int protocol) {
  SOCKET s = socket(AF_INET, SOCK_RAW, protocol);
  return s == INVALID_SOCKET ? kKorNoSocket : static_cast<KorSocket>(s);
}

// Any value of which other than the send time-out selects the receive time-out.
int SetTimeout(KorSocket socket, int which, int milliseconds) {
  int value = milliseconds;  // Windows takes the time-out as a 4-byte count of milliseconds
  int option = which == KOR_NET_SEND_TIMEOUT ? SO_SNDTIMEO : SO_RCVTIMEO;
  return setsockopt(Native(socket), SOL_SOCKET, option, reinterpret_cast<const char*>(&value),
                    sizeof value) == SOCKET_ERROR
             ? -1
             : 0;
}

// After this, a receive with no data waiting fails, and LastError reports KOR_NET_WOULDBLOCK.
int SetNonBlocking(KorSocket socket) {
  u_long on = 1;
  return ioctlsocket(Native(socket), FIONBIO, &on) == SOCKET_ERROR ? -1 : 0;
}

// The port stays 0, as a raw socket has none. The address is taken in network order, as
// ParseAddress and Resolve give it.
int SendTo(KorSocket socket, const void* data, int length, uint32_t address) {
  sockaddr_in to;
  std::memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  int sent = sendto(Native(socket), static_cast<const char*>(data), length, 0,
                    reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return sent == SOCKET_ERROR ? -1 : sent;
}

// from may be null. On failure the result is -1, and LastError gives the reason.
int ReceiveFrom(KorSocket socket, void* buffer, int size, uint32_t* from) {
  sockaddr_in sender;
  std::memset(&sender, 0, sizeof sender);
  int length = sizeof sender;
  int received = recvfrom(Native(socket), static_cast<char*>(buffer), size, 0,
                          reinterpret_cast<sockaddr*>(&sender), &length);
  if (received == SOCKET_ERROR) return -1;
  if (from) *from = sender.sin_addr.s_addr;
  return received;
}

int LastError() { return WSAGetLastError(); }

void Close(KorSocket socket) { closesocket(Native(socket)); }

const KorNetOps kDefault = {Startup,      Cleanup,     ParseAddress, Resolve,
                            IcmpProtocol, OpenRaw,     SetTimeout,   SetNonBlocking,
                            SendTo,       ReceiveFrom, LastError,    Close};
KorNetOps current = kDefault;

}  // namespace

KorNetOps& KorPlatformNet() { return current; }
const KorNetOps& KorPlatformNetDefault() { return kDefault; }
