// PlatformNet.h - IPv4 sockets in the library's own terms: start-up, addresses, raw ICMP.
//
// Addresses are IPv4 addresses as 32-bit values whose bytes in memory are in network
// order (the first byte of the value in memory is the first number of the dotted text).
#ifndef KORUTIL_PLATFORM_NET_H
#define KORUTIL_PLATFORM_NET_H

#include <cstdint>

// A socket handle; wide enough for the platform's own handles.
typedef intptr_t KorSocket;
const KorSocket kKorNoSocket = -1;

// Address meaning "not an address" (all ones), as the dotted-address parser returns it.
const uint32_t kKorAddressNone = 0xFFFFFFFFu;

// Error codes of lastError(). The two the library reacts to have fixed values (those of
// Windows Sockets); any other failure is reported with some other non-zero value.
enum {
  KOR_NET_TIMEDOUT = 10060,    // a send or receive time-out ran out
  KOR_NET_WOULDBLOCK = 10035,  // a non-blocking socket had nothing to give or take
};

// Socket options of setTimeout().
enum {
  KOR_NET_SEND_TIMEOUT = 0,
  KOR_NET_RECEIVE_TIMEOUT = 1,
};

struct KorNetOps {
  // Starts the sockets library with the requested version (high byte minor, low byte
  // major, as 0x0202 for 2.2). 0 on success, else an error code.
  int (*startup)(uint16_t version);
  // Undoes one successful startup().
  void (*cleanup)();
  // Parses dotted IPv4 text; kKorAddressNone when the text is not an address.
  uint32_t (*parseAddress)(const char* text);
  // Resolves a host name to its first IPv4 address. 1 and *address set, or 0.
  int (*resolve)(const char* name, uint32_t* address);
  // The protocol number of ICMP, or -1 when it cannot be found.
  int (*icmpProtocol)();
  // A raw IPv4 socket for `protocol`, or kKorNoSocket.
  KorSocket (*openRaw)(int protocol);
  // Sets the send or receive time-out in milliseconds. 0 on success, -1 on failure.
  int (*setTimeout)(KorSocket socket, int which, int milliseconds);
  // Switches the socket to non-blocking mode. 0 on success, -1 on failure.
  int (*setNonBlocking)(KorSocket socket);
  // Sends `length` bytes to `address`. The byte count, or -1 on failure.
  int (*sendTo)(KorSocket socket, const void* data, int length, uint32_t address);
  // Receives one packet of at most `size` bytes; a raw socket's packet starts with the IP
  // header. The byte count and the sender's address, or -1 on failure.
  int (*receiveFrom)(KorSocket socket, void* buffer, int size, uint32_t* from);
  // The error of the last failed socket call on this thread.
  int (*lastError)();
  void (*close)(KorSocket socket);
};

// The operations in use. Tests may replace entries and must restore them.
KorNetOps& KorPlatformNet();
// The backend's own operations.
const KorNetOps& KorPlatformNetDefault();

#endif
