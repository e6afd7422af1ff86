// PingLoopbackTest.cpp - real echo exchanges with this host's loopback address.
//
// Traffic goes to 127.0.0.1 only. Raw sockets need root (or the raw-socket capability),
// Linux ping sockets need net.ipv4.ping_group_range to admit the process; checks whose
// facility is refused are skipped with the reason.
#include <gtest/gtest.h>

#include <korutil/KorPing.h>

#include <chrono>
#include <string>
#include <vector>

#include "ping/IcmpDllPingEngine.h"
#include "ping/SocketPingEngine.h"
#include "platform/PlatformNet.h"
#include "support/ScopedOps.h"

namespace {

char kLoopback[] = "127.0.0.1";

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

bool RawSocketsAllowed() {
  SocketPingEngine probe;
  return probe.Init(1) == 1;
}

bool HelperAvailable() {
  IcmpDllPingEngine probe;
  return probe.Init(1) == 1;
}

// What the socket engine sent and received, in order: 's' or 'r', ICMP type, sequence.
struct Traffic {
  char what;
  int type, sequence;
};
std::vector<Traffic> traffic;

int RecordingSendTo(KorSocket socket, const void* data, int length, uint32_t address) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (length >= 8) traffic.push_back({'s', p[0], p[6] | p[7] << 8});
  return KorPlatformNetDefault().sendTo(socket, data, length, address);
}

int RecordingReceiveFrom(KorSocket socket, void* buffer, int size, uint32_t* from) {
  int n = KorPlatformNetDefault().receiveFrom(socket, buffer, size, from);
  const unsigned char* p = static_cast<const unsigned char*>(buffer);
  int header = n > 0 ? 4 * (p[0] & 0x0F) : 0;
  if (n >= header + 8) traffic.push_back({'r', p[header], p[header + 6] | p[header + 7] << 8});
  return n;
}

int rawOpened = 0;
KorSocket CountingOpenRaw(int protocol) {
  ++rawOpened;
  return KorPlatformNetDefault().openRaw(protocol);
}

TEST(PingLoopback, SocketEngineGetsAllFourReplies) {
  if (!RawSocketsAllowed())
    GTEST_SKIP() << "raw ICMP sockets refused: run as root or with CAP_NET_RAW";
  ScopedOps<KorNetOps> net(KorPlatformNet());
  net->sendTo = RecordingSendTo;
  net->receiveFrom = RecordingReceiveFrom;
  traffic.clear();
  SocketPingEngine engine;
  ASSERT_EQ(1, engine.Init(1));
  unsigned long rtt = 9999;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto start = std::chrono::steady_clock::now();
  int result = engine.Check(kLoopback, &rtt);
  long long elapsed = MillisecondsSince(start);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(1, result);
  EXPECT_GE(rtt, 1u);
  EXPECT_LT(rtt, 50u);  // a reply taken one request late would carry a 100 ms pause
  // Each request is decided by its own reply: the last packet read before the next request
  // (or the end) is the echo reply with the request's sequence number.
  for (size_t i = 0; i < traffic.size(); ++i) {
    if (traffic[i].what != 's') continue;
    size_t last = i;
    while (last + 1 < traffic.size() && traffic[last + 1].what == 'r') ++last;
    SCOPED_TRACE(traffic[i].sequence);
    ASSERT_GT(last, i);
    EXPECT_EQ(0, traffic[last].type);
    EXPECT_EQ(traffic[i].sequence, traffic[last].sequence);
  }
  // Our own requests, seen on loopback first, are neither replies nor worth a message,
  // and the four requests take the four 100 ms pauses, not their time-outs.
  EXPECT_EQ("", out);
  EXPECT_EQ("", err);
  EXPECT_GE(elapsed, 400);
  EXPECT_LT(elapsed, 1500);
}

TEST(PingLoopback, HelperEngineGetsAReply) {
  if (!HelperAvailable()) {
#ifdef _WIN32
    FAIL() << "ICMP.DLL with IcmpCreateFile, IcmpCloseHandle and IcmpSendEcho is missing";
#else
    GTEST_SKIP() << "ping sockets closed: net.ipv4.ping_group_range does not admit this process";
#endif
  }
  IcmpDllPingEngine engine;
  ASSERT_EQ(1, engine.Init(1));
  unsigned long rtt = 9999;
  EXPECT_EQ(1, engine.Check(kLoopback, &rtt));
  EXPECT_GE(rtt, 1u);
  EXPECT_LT(rtt, 1000u);
}

TEST(PingLoopback, FacadeAnswersForLoopback) {
  bool helper = HelperAvailable();
  if (!helper && !RawSocketsAllowed())
    GTEST_SKIP() << "neither the ICMP helper nor raw ICMP sockets are allowed";
  rawOpened = 0;
  ScopedOps<KorNetOps> net(KorPlatformNet());
  net->openRaw = CountingOpenRaw;
  KorPing ping(1);
  // The helper comes first; a raw socket is opened only without it.
  EXPECT_EQ(helper ? 0 : 1, rawOpened);
  unsigned long rtt = 9999;
  EXPECT_EQ(1, ping.CheckConnection(kLoopback, &rtt));
  EXPECT_GE(rtt, 1u);
  EXPECT_LT(rtt, 100u);
}

TEST(PingLoopback, BadHostsGiveZeroQuickly) {
  KorPing ping(1);
  struct Case {
    const char* name;
    const char* host;
  } cases[] = {{"null", nullptr}, {"empty", ""}, {"unresolvable", "no-such-host.invalid"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.host ? c.host : "";
    unsigned long rtt = 777;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, ping.CheckConnection(c.host ? &text[0] : nullptr, &rtt));
    EXPECT_LT(MillisecondsSince(start), 1000);
    EXPECT_TRUE(rtt == 777 || rtt == 0) << rtt;
  }
}

}  // namespace
