// KorPing.h - host reachability: does a host answer an ICMP echo request, and how fast.
#ifndef KORUTIL_KORPING_H
#define KORUTIL_KORPING_H

#include <korutil/KorFrame.h>

class PingEngine;

// Checks hosts through the system ICMP helper library when it can be loaded, else over a
// raw ICMP socket (which needs administrator or root rights); with neither, every check
// answers 0. Copies share one engine, released when the last of them is destroyed.
// A check blocks the calling thread (up to about 6.5 s); checks must not run on several
// threads at the same time.
class KORUTIL_API KorPing {
public:
  // startSockets non-zero: the engine starts Windows Sockets itself (and stops it again
  // when it is released); 0: the caller has started it.
  KorPing(int startSockets);
  KorPing(const KorPing& other);
  ~KorPing();
  KorPing& operator=(const KorPing& other);

  // Sends echo traffic to `host` (dotted IPv4 address or host name). Returns 1 when it
  // answered, with the round trip in milliseconds in *roundTrip when that is not null;
  // 0 when not. Without an engine the result is 0 and *roundTrip is left alone.
  int CheckConnection(char* host, unsigned long* roundTrip);

private:
  PingEngine* m_pEngine;  // null when no engine could be set up
};

#endif
