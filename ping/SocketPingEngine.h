// SocketPingEngine.h - ICMP echo requests of its own over a raw IPv4 socket.
#ifndef KORUTIL_PING_SOCKETPINGENGINE_H
#define KORUTIL_PING_SOCKETPINGENGINE_H

#include "ping/PingEngine.h"

class SocketPingEngine : public PingEngine {
public:
  static const int kPacketSize = 44;    // ICMP header, timestamp and 32 payload bytes
  static const int kBufferSize = 1024;  // send and receive buffers
  static const uint32_t kPause = 100;   // pause after each packet, milliseconds

  SocketPingEngine();
  // Starts the sockets library (version 2.1) when asked, then opens a raw ICMP socket with
  // send and receive time-outs and non-blocking mode; ready only when all of that worked.
  int Init(int startSockets) override;
  // Up to four requests; 1 when at least one was answered. The round trip is the average
  // over the answered requests.
  int Check(char* host, unsigned long* roundTrip) override;
  ~SocketPingEngine() override;

  // The Internet checksum (RFC 1071) of `length` bytes, in the buffer's own byte order.
  static uint16_t Checksum(const void* data, int length);

private:
  // True when the received packet (IP header first) is the echo reply to the request with
  // this identifier and sequence number; its round trip then goes to *rtt. Anything else
  // (another program's traffic, a late reply to an earlier request) is not.
  bool IsReplyTo(const unsigned char* packet, int length, uint32_t from, uint16_t id,
                 uint16_t sequence, uint32_t* rtt) const;
  void ReleaseAll();

  int32_t m_nStarted;  // 1 when this engine started the sockets library
};

#endif
