// FakePlatform.h - scripted sockets, ICMP helper library and clock for the ping tests.
//
// A FakePlatform lies beneath a fault injector, which puts its tables in use for the fake's
// lifetime and every table back afterwards. Tests that sweep faults arm that injector; for
// the others it passes every call through and keeps count of what the library holds. Its clock only
// moves when asked: sleeping advances it, and a scripted packet advances it by its delay
// when it is received, so round trips are exact and no test waits real time.
#ifndef KORUTIL_TESTS_PING_FAKEPLATFORM_H
#define KORUTIL_TESTS_PING_FAKEPLATFORM_H

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/PlatformIcmp.h"
#include "platform/PlatformNet.h"
#include "platform/PlatformTables.h"
#include "support/FaultInjector.h"

// One answer to a receive call while a request is waiting.
struct FakePacket {
  uint32_t delay = 0;          // clock advance before it arrives
  int error = 0;               // non-zero: the receive fails with this error instead
  int type = 0;                // ICMP type written over the echoed request
  int headerLength = 20;       // IP header bytes (a multiple of 4, 20 to 60)
  int length = -1;             // bytes delivered; -1: header plus the whole message
  bool foreignId = false;      // identifier of another process
  int sequenceBack = 0;        // sequence number this many requests before the last one sent
  uint32_t from = 0x0100007F;  // sender 127.0.0.1
};

// What happens to one request.
struct FakeRequestPlan {
  int sendError = 0;                   // non-zero: sendTo fails with this error
  std::vector<FakePacket> packets;     // received in this order; then nothing:
  int idleError = KOR_NET_WOULDBLOCK;  // the error of every receive after them
};

inline FakePacket Reply(uint32_t delay) {
  FakePacket p;
  p.delay = delay;
  return p;
}

class FakePlatform {
public:
  static const uint32_t kPid = 0x00ABCDEF;  // identifier 0xCDEF
  static constexpr KorSocket kSocket = 7;

  FakePlatform() : m_injector(Tables()) { current() = this; }
  ~FakePlatform() { current() = nullptr; }
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // The injector above the scripted tables.
  FaultInjector& injector() { return m_injector; }

  // --- settings
  int startupResult = 0;
  int protocol = 1;
  bool rawRefused = false;
  int failTimeout = -1;  // KOR_NET_SEND_TIMEOUT or KOR_NET_RECEIVE_TIMEOUT to refuse it
  bool failNonBlocking = false;
  std::map<std::string, uint32_t> hosts;  // names the resolver knows
  std::vector<FakeRequestPlan> plans;     // one per request, in sending order
  uint32_t tickStep = 0;                  // clock advance on every reading

  bool icmpMissing = false;
  std::set<std::string> icmpFunctionsMissing;
  bool icmpCreateFails = false;
  uint32_t icmpReplies = 1;
  uint32_t icmpDelay = 0;  // clock advance during IcmpSendEcho
  // Status of each reply record written, in order; replies past the list are successes.
  std::vector<uint32_t> icmpStatuses;

  // --- records
  std::vector<uint16_t> startups;
  int cleanups = 0, resolves = 0, rawOpened = 0, closes = 0;
  std::vector<std::pair<int, int>> timeouts;  // (which, milliseconds)
  int nonBlocking = 0;
  std::vector<std::vector<unsigned char>> sent;
  std::vector<uint32_t> sentTo;
  std::vector<uint32_t> sleeps;
  int loads = 0, unloads = 0, icmpCreates = 0, icmpCloses = 0;
  struct EchoCall {
    uint32_t address;
    std::vector<unsigned char> data;
    KorIcmpOptions options;
    uint32_t replySize, timeout;
  };
  std::vector<EchoCall> echoes;
  uint32_t now = 1000000;

private:
  static FakePlatform*& current() {
    static FakePlatform* p = nullptr;
    return p;
  }
  static FakePlatform& F() { return *current(); }

  // The tables in use with the scripted sockets, helper library and clock.
  static KorPlatformTables Tables() {
    KorPlatformTables tables = KorPlatformCurrentTables();
    tables.net = {Startup,    Cleanup,        Parse,  Resolve,     Protocol,  OpenRaw,
                  SetTimeout, SetNonBlocking, SendTo, ReceiveFrom, LastError, Close};
    tables.icmp = {Load, Find, Unload};
    tables.clock = {Tick, Sleep, ProcessId};
    return tables;
  }

  static int Startup(uint16_t version) {
    F().startups.push_back(version);
    return F().startupResult;
  }
  static void Cleanup() { ++F().cleanups; }
  static uint32_t Parse(const char* text) { return KorPlatformNetDefault().parseAddress(text); }
  static int Resolve(const char* name, uint32_t* address) {
    ++F().resolves;
    auto it = F().hosts.find(name);
    if (it == F().hosts.end()) return 0;
    *address = it->second;
    return 1;
  }
  static int Protocol() { return F().protocol; }
  static KorSocket OpenRaw(int protocol) {
    if (F().rawRefused || protocol != 1) return kKorNoSocket;
    ++F().rawOpened;
    return kSocket;
  }
  static int SetTimeout(KorSocket, int which, int ms) {
    F().timeouts.push_back({which, ms});
    return which == F().failTimeout ? -1 : 0;
  }
  static int SetNonBlocking(KorSocket) {
    ++F().nonBlocking;
    return F().failNonBlocking ? -1 : 0;
  }
  static int SendTo(KorSocket, const void* data, int length, uint32_t address) {
    FakePlatform& f = F();
    size_t index = f.sent.size();
    f.sent.emplace_back(static_cast<const unsigned char*>(data),
                        static_cast<const unsigned char*>(data) + length);
    f.sentTo.push_back(address);
    f.waiting.clear();
    f.idleError = KOR_NET_WOULDBLOCK;
    if (index < f.plans.size()) {
      f.idleError = f.plans[index].idleError;
      if (f.plans[index].sendError) {
        f.error = f.plans[index].sendError;
        return -1;
      }
      f.waiting = f.plans[index].packets;
    }
    return length;
  }
  static int ReceiveFrom(KorSocket, void* buffer, int size, uint32_t* from) {
    FakePlatform& f = F();
    if (f.waiting.empty()) {
      f.error = f.idleError;
      return -1;
    }
    FakePacket p = f.waiting.front();
    f.waiting.erase(f.waiting.begin());
    f.now += p.delay;
    if (p.error) {
      f.error = p.error;
      return -1;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(p.headerLength), 0);
    bytes[0] = static_cast<unsigned char>(0x40 | (p.headerLength / 4));
    bytes.insert(bytes.end(), f.sent.back().begin(), f.sent.back().end());
    bytes[static_cast<size_t>(p.headerLength)] = static_cast<unsigned char>(p.type);
    if (p.foreignId) bytes[static_cast<size_t>(p.headerLength) + 4] ^= 0xFF;
    bytes[static_cast<size_t>(p.headerLength) + 6] =
        static_cast<unsigned char>(bytes[static_cast<size_t>(p.headerLength) + 6] - p.sequenceBack);
    if (p.length >= 0) bytes.resize(static_cast<size_t>(p.length));
    int n = static_cast<int>(bytes.size()) < size ? static_cast<int>(bytes.size()) : size;
    std::memcpy(buffer, bytes.data(), static_cast<size_t>(n));
    *from = p.from;
    return n;
  }
  static int LastError() { return F().error; }
  static void Close(KorSocket) { ++F().closes; }

  static KorIcmpLibrary* Load() {
    if (F().icmpMissing) return nullptr;
    ++F().loads;
    return reinterpret_cast<KorIcmpLibrary*>(&F());
  }
  static KorIcmpProc Find(KorIcmpLibrary*, const char* name) {
    if (F().icmpFunctionsMissing.count(name)) return nullptr;
    std::string n = name;
    if (n == "IcmpCreateFile") return reinterpret_cast<KorIcmpProc>(IcmpCreate);
    if (n == "IcmpCloseHandle") return reinterpret_cast<KorIcmpProc>(IcmpClose);
    if (n == "IcmpSendEcho") return reinterpret_cast<KorIcmpProc>(IcmpSend);
    return nullptr;
  }
  static void Unload(KorIcmpLibrary*) { ++F().unloads; }
  static KorIcmpHandle KORUTIL_WINAPI IcmpCreate() {
    if (F().icmpCreateFails) return KOR_ICMP_INVALID_HANDLE;
    ++F().icmpCreates;
    return reinterpret_cast<KorIcmpHandle>(static_cast<intptr_t>(0x40));
  }
  static int KORUTIL_WINAPI IcmpClose(KorIcmpHandle) {
    ++F().icmpCloses;
    return 1;
  }
  static uint32_t KORUTIL_WINAPI IcmpSend(KorIcmpHandle, uint32_t address, void* data,
                                          uint16_t size, KorIcmpOptions* options, void* reply,
                                          uint32_t replySize, uint32_t timeout) {
    FakePlatform& f = F();
    EchoCall call;
    call.address = address;
    call.data.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    call.options = options ? *options : KorIcmpOptions{0, 0, 0, 0, nullptr};
    call.replySize = replySize;
    call.timeout = timeout;
    std::memset(reply, 0xA5, replySize);  // the whole buffer must be writable
    for (uint32_t i = 0; i < f.icmpReplies && (i + 1) * sizeof(KorIcmpEchoReply) <= replySize;
         ++i) {
      KorIcmpEchoReply record = {};
      record.address = address;
      record.status = i < f.icmpStatuses.size() ? f.icmpStatuses[i] : KOR_ICMP_SUCCESS;
      std::memcpy(static_cast<unsigned char*>(reply) + i * sizeof record, &record, sizeof record);
    }
    f.echoes.push_back(call);
    f.now += f.icmpDelay;
    return f.icmpReplies;
  }

  static uint32_t Tick() {
    F().now += F().tickStep;
    return F().now;
  }
  static void Sleep(uint32_t ms) {
    F().sleeps.push_back(ms);
    F().now += ms;
  }
  static uint32_t ProcessId() { return kPid; }

  FaultInjector m_injector;
  std::vector<FakePacket> waiting;
  int error = 0;
  int idleError = KOR_NET_WOULDBLOCK;
};

#endif
