// IcmpDllPingEngine.cpp - one echo request through the system ICMP helper library.
#include "ping/IcmpDllPingEngine.h"

#include <cstring>

#include "platform/PlatformClock.h"

namespace {

// True when one of the `count` records in the reply buffer is an echo reply. The helper
// library also counts the answers of routers on the way (destination unreachable, time to
// live expired), which say that the host did not answer.
bool AnyEchoReply(const unsigned char* buffer, uint32_t count) {
  const uint32_t fit = IcmpDllPingEngine::kReplySize / sizeof(KorIcmpEchoReply);
  for (uint32_t i = 0; i < count && i < fit; ++i) {
    KorIcmpEchoReply record;
    std::memcpy(&record, buffer + i * sizeof record, sizeof record);
    if (record.status == KOR_ICMP_SUCCESS) return true;
  }
  return false;
}

}  // namespace

IcmpDllPingEngine::IcmpDllPingEngine()
    : m_hLibrary(nullptr),
      m_nDataSize(kDataSize),
      m_pOptions(nullptr),
      m_pfnCreate(nullptr),
      m_pfnClose(nullptr),
      m_pfnSend(nullptr),
      m_nStarted(0) {}

IcmpDllPingEngine::~IcmpDllPingEngine() { ReleaseAll(); }

void IcmpDllPingEngine::ReleaseAll() {
  if (m_hLibrary) KorPlatformIcmp().unload(m_hLibrary);
  m_hLibrary = nullptr;
  m_pfnCreate = nullptr;
  m_pfnClose = nullptr;
  m_pfnSend = nullptr;
  if (m_nStarted) KorPlatformNet().cleanup();
  m_nStarted = 0;
  m_nReady = 0;
}

int IcmpDllPingEngine::Init(int startSockets) {
  ReleaseAll();  // a repeated Init starts afresh instead of leaking the first set-up
  KorNetOps& net = KorPlatformNet();
  if (startSockets) {
    if (net.startup(0x0202) != 0) return m_nReady = 0;
    m_nStarted = 1;
  }
  KorIcmpOps& icmp = KorPlatformIcmp();
  m_hLibrary = icmp.load();
  if (!m_hLibrary) return m_nReady;
  m_pfnCreate = reinterpret_cast<KorIcmpCreateFileFn>(icmp.find(m_hLibrary, "IcmpCreateFile"));
  m_pfnClose = reinterpret_cast<KorIcmpCloseHandleFn>(icmp.find(m_hLibrary, "IcmpCloseHandle"));
  m_pfnSend = reinterpret_cast<KorIcmpSendEchoFn>(icmp.find(m_hLibrary, "IcmpSendEcho"));
  // A library without all three stays loaded until destruction, but the engine is not ready.
  if (m_pfnCreate && m_pfnClose && m_pfnSend) m_nReady = 1;
  return m_nReady;
}

int IcmpDllPingEngine::Check(char* host, unsigned long* roundTrip) {
  if (!host) return 0;
  if (roundTrip) *roundTrip = 0;
  // Without its functions the engine cannot send; the empty text names no host (the
  // Windows resolver would take it for the local host).
  if (!m_pfnCreate || !m_pfnClose || !m_pfnSend || !*host) return 0;

  KorNetOps& net = KorPlatformNet();
  uint32_t address = net.parseAddress(host);
  if (address == kKorAddressNone && std::strcmp(host, "255.255.255.255") != 0) address = 0;
  if (address == 0 && !net.resolve(host, &address)) return 0;

  KorIcmpHandle handle = m_pfnCreate();
  if (handle == KOR_ICMP_INVALID_HANDLE) return 0;

  // Buffers of this check alone, so that checks on different engines cannot disturb
  // each other.
  unsigned char request[kDataSize];
  alignas(8) unsigned char reply[kReplySize];
  for (int i = 0; i < m_nDataSize; ++i) request[i] = static_cast<unsigned char>(32 + i % 94);
  KorIcmpOptions options = {kTtl, 0, 0, 0, nullptr};
  m_pOptions = &options;

  KorClockOps& clock = KorPlatformClock();
  uint32_t start = clock.tick();
  uint32_t replies = m_pfnSend(handle, address, request, static_cast<uint16_t>(m_nDataSize),
                               m_pOptions, reply, kReplySize, kWait);
  const bool answered = AnyEchoReply(reply, replies);
  if (answered && roundTrip) {
    uint32_t elapsed = clock.tick() - start;
    *roundTrip = elapsed <= 1 ? 1 : clock.tick() - start;
  }
  m_pfnClose(handle);
  m_pOptions = nullptr;
  return answered ? 1 : 0;
}
