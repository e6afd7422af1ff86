// PingEngine.h - the abstract engine behind KorPing: set-up, one check, release.
#ifndef KORUTIL_PING_PINGENGINE_H
#define KORUTIL_PING_PINGENGINE_H

#include <atomic>
#include <cstdint>

#include "platform/PlatformNet.h"

class PingEngine {
public:
  PingEngine();
  // Sets the engine up; a non-zero argument starts the sockets library first. Returns the
  // ready flag: 1 ready, 0 not.
  virtual int Init(int startSockets) = 0;
  // Sends echo traffic to `host`. 1 when it answered, with the round trip in milliseconds
  // stored through `roundTrip` when not null; else 0.
  virtual int Check(char* host, unsigned long* roundTrip) = 0;
  virtual ~PingEngine();

  PingEngine(const PingEngine&) = delete;
  PingEngine& operator=(const PingEngine&) = delete;

  int IsReady() const { return m_nReady; }

  // Facades sharing the engine: a new engine has one user; Release() returns true when the
  // last user has gone and the caller must destroy the engine.
  void AddUser() { m_nUsers.fetch_add(1, std::memory_order_relaxed); }
  bool Release() { return m_nUsers.fetch_sub(1, std::memory_order_acq_rel) == 1; }

protected:
  KorSocket m_hSocket;  // raw socket of the socket engine; kKorNoSocket when none
  int32_t m_nReady;     // 1 once Init has set the engine up
  int32_t m_nCount;     // echo requests per check of the socket engine
  int32_t m_nTimeout;   // send/receive time-out and reply wait of the socket engine, ms

private:
  std::atomic<int32_t> m_nUsers;
};

#endif
