// IcmpDllPingEngine.h - one echo request through the system ICMP helper library.
#ifndef KORUTIL_PING_ICMPDLLPINGENGINE_H
#define KORUTIL_PING_ICMPDLLPINGENGINE_H

#include "ping/PingEngine.h"
#include "platform/PlatformIcmp.h"

class IcmpDllPingEngine : public PingEngine {
public:
  static const int kDataSize = 32;       // payload bytes of the request
  static const int kReplySize = 8220;    // bytes of the reply buffer
  static const uint32_t kWait = 5000;    // reply wait, milliseconds
  static const unsigned char kTtl = 64;  // time to live of the request

  IcmpDllPingEngine();
  // Starts the sockets library (version 2.2) when asked, loads the helper library and
  // finds its three functions; ready only when all three are there.
  int Init(int startSockets) override;
  // One request with a 5000 ms wait; the round trip is at least 1 ms.
  int Check(char* host, unsigned long* roundTrip) override;
  ~IcmpDllPingEngine() override;

private:
  void ReleaseAll();

  KorIcmpLibrary* m_hLibrary;  // the helper library once loaded
  int32_t m_nDataSize;         // payload size, 32
  KorIcmpOptions* m_pOptions;  // option block of the check in progress, else null
  KorIcmpCreateFileFn m_pfnCreate;
  KorIcmpCloseHandleFn m_pfnClose;
  KorIcmpSendEchoFn m_pfnSend;
  int32_t m_nStarted;  // 1 when this engine started the sockets library
};

#endif
