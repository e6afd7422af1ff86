// SocketPingEngine.cpp - ICMP echo requests of its own over a raw IPv4 socket.
//
// Request fields are stored in the processor's byte order; the peer echoes them back as
// they are, so only the checksum has to be valid on the wire (and RFC 1071's sum does not
// depend on the byte order).
#include "ping/SocketPingEngine.h"

#include <cstdio>
#include <cstring>

#include "platform/PlatformClock.h"

namespace {

const int kIcmpEchoReply = 0;
const int kIcmpEchoRequest = 8;
const unsigned char kPayloadByte = 0x45;  // 'E'

uint16_t ReadU16(const unsigned char* p) {
  uint16_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

uint32_t ReadU32(const unsigned char* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

void WriteU16(unsigned char* p, uint16_t value) { std::memcpy(p, &value, sizeof value); }
void WriteU32(unsigned char* p, uint32_t value) { std::memcpy(p, &value, sizeof value); }

// A send or receive that ended without data because of time: the time-out error, or the
// would-block error a non-blocking socket gives when the wait ran out empty.
bool IsTimeOut(int error) { return error == KOR_NET_TIMEDOUT || error == KOR_NET_WOULDBLOCK; }

}  // namespace

SocketPingEngine::SocketPingEngine() : m_nStarted(0) {}

SocketPingEngine::~SocketPingEngine() { ReleaseAll(); }

void SocketPingEngine::ReleaseAll() {
  KorNetOps& net = KorPlatformNet();
  if (m_hSocket != kKorNoSocket) net.close(m_hSocket);
  m_hSocket = kKorNoSocket;
  if (m_nStarted) net.cleanup();
  m_nStarted = 0;
  m_nReady = 0;
}

uint16_t SocketPingEngine::Checksum(const void* data, int length) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  uint32_t sum = 0;
  for (; length > 1; length -= 2, p += 2) sum += ReadU16(p);
  if (length == 1) sum += *p;
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum += sum >> 16;
  return static_cast<uint16_t>(~sum);
}

int SocketPingEngine::Init(int startSockets) {
  ReleaseAll();  // a repeated Init starts afresh instead of leaking the first socket
  KorNetOps& net = KorPlatformNet();
  if (startSockets) {
    if (net.startup(0x0102) != 0) return m_nReady = 0;
    m_nStarted = 1;
  }
  int protocol = net.icmpProtocol();
  KorSocket socket = protocol < 0 ? kKorNoSocket : net.openRaw(protocol);
  if (socket == kKorNoSocket) return m_nReady = 0;
  if (net.setTimeout(socket, KOR_NET_SEND_TIMEOUT, m_nTimeout) != 0 ||
      net.setTimeout(socket, KOR_NET_RECEIVE_TIMEOUT, m_nTimeout) != 0 ||
      net.setNonBlocking(socket) != 0) {
    net.close(socket);  // half set up: of no further use
    return m_nReady = 0;
  }
  m_hSocket = socket;
  return m_nReady = 1;
}

bool SocketPingEngine::IsReplyTo(const unsigned char* packet, int length, uint32_t from,
                                 uint16_t id, uint16_t sequence, uint32_t* rtt) const {
  int header = 4 * (packet[0] & 0x0F);
  if (length < header + 8) {
    unsigned char a[4];
    std::memcpy(a, &from, sizeof a);
    std::printf("Too few bytes from %u.%u.%u.%u\n", a[0], a[1], a[2], a[3]);
    return false;
  }
  const unsigned char* icmp = packet + header;
  bool ours = ReadU16(icmp + 4) == id;
  // A raw socket also sees the requests this process sends to its own host.
  if (icmp[0] == kIcmpEchoRequest && ours) return false;
  if (icmp[0] != kIcmpEchoReply) {
    std::fprintf(stderr, "non-echo type %d recvd\n", icmp[0]);
    return false;
  }
  if (!ours || ReadU16(icmp + 6) != sequence) return false;
  if (length < header + 12) return false;  // cut short before its timestamp
  *rtt = KorPlatformClock().tick() - ReadU32(icmp + 8);
  if (*rtt == 0) *rtt = 1;
  return true;
}

int SocketPingEngine::Check(char* host, unsigned long* roundTrip) {
  if (!host || !m_nReady || !*host) return 0;
  if (roundTrip) *roundTrip = 0;

  KorNetOps& net = KorPlatformNet();
  KorClockOps& clock = KorPlatformClock();
  uint32_t address = net.parseAddress(host);
  if (address == kKorAddressNone && !net.resolve(host, &address)) return 0;

  unsigned char request[kBufferSize] = {};
  unsigned char packet[kBufferSize] = {};
  uint16_t id = static_cast<uint16_t>(clock.processId() & 0xFFFF);
  request[0] = kIcmpEchoRequest;
  request[1] = 0;
  WriteU16(request + 4, id);
  std::memset(request + 12, kPayloadByte, kPacketSize - 12);

  int failures = 0, answered = 0;
  for (int sequence = 0; sequence < m_nCount; ++sequence) {
    WriteU16(request + 2, 0);
    uint32_t stamp = clock.tick();
    WriteU32(request + 8, stamp);
    WriteU16(request + 6, static_cast<uint16_t>(sequence));
    WriteU16(request + 2, Checksum(request, kPacketSize));

    if (net.sendTo(m_hSocket, request, kPacketSize, address) < 0) {
      if (IsTimeOut(net.lastError())) {
        ++failures;
        continue;
      }
      failures = m_nCount;
      break;
    }

    // Poll the non-blocking socket until the reply to this request arrives or the wait is
    // over; every other packet is passed over.
    bool replied = false;
    int error = 0;
    uint32_t rtt = 0;
    while (!replied && clock.tick() - stamp < static_cast<uint32_t>(m_nTimeout)) {
      uint32_t from = 0;
      int received = net.receiveFrom(m_hSocket, packet, kBufferSize, &from);
      if (received < 0) {
        error = net.lastError();
        clock.sleep(1);
        continue;
      }
      replied = IsReplyTo(packet, received, from, id, static_cast<uint16_t>(sequence), &rtt);
    }
    if (!replied) {
      // The wait ran out: one lost request. Any other error ends the check.
      if (error == 0 || IsTimeOut(error)) {
        ++failures;
        continue;
      }
      failures = m_nCount;
      break;
    }
    ++answered;
    if (roundTrip) *roundTrip += rtt;
    clock.sleep(kPause);
  }

  if (failures >= m_nCount) return 0;
  if (roundTrip) *roundTrip /= static_cast<unsigned long>(answered);
  return 1;
}
