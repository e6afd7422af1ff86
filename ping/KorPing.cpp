// KorPing.cpp - the exported reachability check: chooses an engine and shares it.
#include <korutil/KorPing.h>

#include "platform/PlatformHeap.h"

#include "ping/IcmpDllPingEngine.h"
#include "ping/SocketPingEngine.h"

namespace {

// Gives up one user of a shared engine and destroys the engine only when that was its last user; a
// null engine is passed over.
void Drop(PingEngine* engine) {
  if (engine && engine->Release()) KorDelete(engine);
}

}  // namespace

// The helper-library engine is tried first and the raw-socket engine second; when neither sets up,
// m_pEngine stays null and every check returns 0.
KorPing::KorPing(int startSockets) : m_pEngine(nullptr) {
  PingEngine* engine = KorNew<IcmpDllPingEngine>();
  if (!engine) return;
  if (engine->Init(startSockets)) {
    m_pEngine = engine;
    return;
  }
  KorDelete(engine);
  engine = KorNew<SocketPingEngine>();
  if (!engine) return;
  if (engine->Init(startSockets)) {
    m_pEngine = engine;
    return;
  }
  KorDelete(engine);
}

// A copy shares the same engine as one more user.
KorPing::KorPing(const KorPing& other) : m_pEngine(other.m_pEngine) {
  if (m_pEngine) m_pEngine->AddUser();
}

KorPing::~KorPing() { Drop(m_pEngine); }

KorPing& KorPing::operator=(const KorPing& other) {
  // Assigning a facade that already shares this engine changes nothing.
  if (m_pEngine != other.m_pEngine) {
    if (other.m_pEngine) other.m_pEngine->AddUser();
    Drop(m_pEngine);
    m_pEngine = other.m_pEngine;
  }
  return *this;
}

// Without an engine every host counts as unreachable.
int KorPing::CheckConnection(char* host, unsigned long* roundTrip) {
  return m_pEngine ? m_pEngine->Check(host, roundTrip) : 0;
}
