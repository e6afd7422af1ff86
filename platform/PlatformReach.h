// PlatformReach.h - why a host may not answer an ICMP echo: its name, and the right to send.
//
// Only the korutil program uses this table, to say why a check went unanswered; the
// library's own checks go through PlatformNet.h and PlatformIcmp.h. Its backends are
// compiled for the program and not into the library.
#ifndef KORUTIL_PLATFORM_REACH_H
#define KORUTIL_PLATFORM_REACH_H

struct KorReachOps {
  // Whether `name` (dotted IPv4 text or a host name) resolves to an IPv4 address: 1 when it
  // does; 0 when it does not, with the system's reason in `why` (room for `size` bytes);
  // -1 when names cannot be looked up here at all, with the whole reason in `why`.
  int (*resolve)(const char* name, char* why, unsigned size);
  // 1 when this process may send ICMP echo requests, 0 when the system refuses it for want
  // of permission, -1 when that cannot be told (another failure).
  int (*icmpPermitted)();
};

// The operations in use. Tests may replace entries and must restore them.
KorReachOps& KorPlatformReach();
// The backend's own operations.
const KorReachOps& KorPlatformReachDefault();

#endif
