// SocketPingEngineTest.cpp - the raw-socket engine against scripted sockets and clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ping/FakePlatform.h"
#include "ping/SocketPingEngine.h"

namespace {

// Reads two bytes in the machine's own byte order, as the engine stores its fields; memcpy avoids
// an unaligned access into the vector.
uint16_t U16(const std::vector<unsigned char>& b, size_t at) {
  uint16_t v;
  std::memcpy(&v, &b[at], 2);
  return v;
}
// Reads the four-byte timestamp the same way as U16.
uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

// A request whose listed packets become readable after it is sent, in order.
FakeRequestPlan Answer(std::vector<FakePacket> packets) {
  FakeRequestPlan plan;
  plan.packets = std::move(packets);
  return plan;
}
// The common case: one echo reply whose delay (ms) is its round trip, as the averages below show,
// e.g. 10, 20, 30 and 40 give 25.
FakeRequestPlan Answer(uint32_t delay) { return Answer(std::vector<FakePacket>{Reply(delay)}); }
// Nothing ever arrives, so the request waits out its whole time-out.
FakeRequestPlan Silence() { return FakeRequestPlan(); }
// Sending this request fails with the given socket error.
FakeRequestPlan SendFails(int error) {
  FakeRequestPlan plan;
  plan.sendError = error;
  return plan;
}
// A reply changed to another ICMP type and, when foreign is set, to an identifier not this
// process's.
FakePacket Packet(uint32_t delay, int type, bool foreign = false) {
  FakePacket p = Reply(delay);
  p.type = type;
  p.foreignId = foreign;
  return p;
}
// A reply carrying the sequence number of the request back requests before this one.
FakePacket Late(uint32_t delay, int back) {
  FakePacket p = Reply(delay);
  p.sequenceBack = back;
  return p;
}
// Sets the IP header length and total length so the ICMP part is length minus header bytes, e.g.
// 27 - 20 leaves 7.
FakePacket Sized(int header, int length) {
  FakePacket p = Reply(5);
  p.headerLength = header;
  p.length = length;
  p.from = 0x0302010A;  // 10.1.2.3
  return p;
}
// After the listed packets, receiving fails with this error instead of simply finding nothing.
FakeRequestPlan Idle(int error, std::vector<FakePacket> packets = {}) {
  FakeRequestPlan plan = Answer(std::move(packets));
  plan.idleError = error;
  return plan;
}
// A slot in a packet list that is a receive error rather than data.
FakePacket Fails(int error) {
  FakePacket p;
  p.error = error;
  return p;
}

// The loops below build their own FakePlatform and read its counters, so the engine talks to the
// most recently constructed fake; this member serves the single-run tests.
class SocketPingEngineTest : public ::testing::Test {
protected:
  FakePlatform fake;

  // Gives -1 when Init fails, so a refused set-up can't pass for a failed check (0). The host is
  // copied because Check takes a writable char*.
  int Run(const char* host, unsigned long* out) {
    SocketPingEngine engine;
    if (engine.Init(1) != 1) return -1;
    std::string text = host;
    return engine.Check(&text[0], out);
  }
};

// Checksums are compared as stored bytes, so the cases hold on either byte order; an odd trailing
// byte counts as if followed by a zero, e.g. {0x01} sums as 01 00 and stores FE FF.
TEST(SocketPingChecksum, FollowsRfc1071) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    unsigned char lo, hi;  // the checksum as stored in memory
  } cases[] = {
      {"RFC 1071 example", {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x22, 0x0D},
      {"odd byte alone", {0x01}, 0xFE, 0xFF},
      {"carry folded twice", {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00}, 0xFE, 0xFF},
      {"empty", {}, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t sum = SocketPingEngine::Checksum(c.bytes.data(), static_cast<int>(c.bytes.size()));
    unsigned char stored[2];
    std::memcpy(stored, &sum, 2);
    EXPECT_EQ(c.lo, stored[0]);
    EXPECT_EQ(c.hi, stored[1]);
  }
}

TEST_F(SocketPingEngineTest, InitSetsUpTheSocketOrFailsCleanly) {
  struct Case {
    const char* name;
    int flag, startupResult, protocol;
    bool rawRefused;
    int failTimeout;
    bool failNonBlocking;
    int ready, closesAfterInit;
  } cases[] = {
      {"ready, sockets started", 1, 0, 1, false, -1, false, 1, 0},
      {"ready, caller started sockets", 0, 0, 1, false, -1, false, 1, 0},
      {"start-up fails", 1, 10091, 1, false, -1, false, 0, 0},
      {"no icmp protocol", 1, 0, -1, false, -1, false, 0, 0},
      {"raw socket refused", 1, 0, 1, true, -1, false, 0, 0},
      {"send time-out refused", 1, 0, 1, false, KOR_NET_SEND_TIMEOUT, false, 0, 1},
      {"receive time-out refused", 1, 0, 1, false, KOR_NET_RECEIVE_TIMEOUT, false, 0, 1},
      {"non-blocking refused", 1, 0, 1, false, -1, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform f;
    f.startupResult = c.startupResult;
    f.protocol = c.protocol;
    f.rawRefused = c.rawRefused;
    f.failTimeout = c.failTimeout;
    f.failNonBlocking = c.failNonBlocking;
    {
      SocketPingEngine engine;
      EXPECT_EQ(0, engine.IsReady());
      // Init returns 1 only when every step succeeds; IsReady must then agree.
      EXPECT_EQ(c.ready, engine.Init(c.flag));
      EXPECT_EQ(c.ready, engine.IsReady());
      // A failure after the socket was opened closes it at once, before destruction.
      EXPECT_EQ(c.closesAfterInit, f.closes);
      // The start-up call, asking for version 0x0102, is made only when the flag is set.
      EXPECT_EQ(c.flag ? std::vector<uint16_t>{0x0102} : std::vector<uint16_t>{}, f.startups);
      if (c.ready) {
        // Both time-outs are set to 1500 ms, the same wait WaitsForTheTimeOutThenGoesOnAtOnce
        // counts in polls.
        EXPECT_EQ((std::vector<std::pair<int, int>>{{KOR_NET_SEND_TIMEOUT, 1500},
                                                    {KOR_NET_RECEIVE_TIMEOUT, 1500}}),
                  f.timeouts);
        EXPECT_EQ(1, f.nonBlocking);
      }
    }
    // Destruction closes the socket once and undoes its own start-up only.
    EXPECT_EQ(c.ready ? 1 : c.closesAfterInit, f.closes);
    // Cleanup runs only when this engine itself started sockets and that start-up succeeded.
    EXPECT_EQ(c.flag && c.startupResult == 0 ? 1 : 0, f.cleanups);
  }
}

// Deleting through the PingEngine pointer must reach SocketPingEngine's destructor, seen as
// exactly one close.
TEST_F(SocketPingEngineTest, ReleaseRunsThroughTheBasePointer) {
  PingEngine* engine = new SocketPingEngine;
  ASSERT_EQ(1, engine->Init(0));
  delete engine;
  EXPECT_EQ(1, fake.closes);
}

TEST_F(SocketPingEngineTest, BuildsTheEchoRequest) {
  fake.plans = {Answer(10), Answer(20), Answer(30), Answer(40)};
  unsigned long rtt = 0;
  ASSERT_EQ(1, Run("127.0.0.1", &rtt));
  ASSERT_EQ(4u, fake.sent.size());
  uint32_t previous = 0;
  for (size_t s = 0; s < fake.sent.size(); ++s) {
    SCOPED_TRACE(s);
    const std::vector<unsigned char>& r = fake.sent[s];
    // 44 bytes: 8-byte ICMP header, 4-byte timestamp, 32 fill bytes of 0x45.
    ASSERT_EQ(44u, r.size());
    EXPECT_EQ(0x0100007Fu, fake.sentTo[s]);
    EXPECT_EQ(8, r[0]);
    EXPECT_EQ(0, r[1]);
    EXPECT_EQ(0xCDEF, U16(r, 4));
    // Sequence numbers are the request index, 0 through 3.
    EXPECT_EQ(s, U16(r, 6));
    EXPECT_EQ(std::vector<unsigned char>(32, 0x45),
              std::vector<unsigned char>(r.begin() + 12, r.end()));
    // A correct checksum makes the sum over the whole message come out as 0.
    EXPECT_EQ(0, SocketPingEngine::Checksum(r.data(), 44));
    std::vector<unsigned char> zeroed = r;
    zeroed[2] = zeroed[3] = 0;
    // The checksum is computed with its own field zeroed, then stored there.
    EXPECT_EQ(SocketPingEngine::Checksum(zeroed.data(), 44), U16(r, 2));
    // The timestamp is the tick count at sending: round trip plus the 100 ms pause later.
    if (s > 0) {
      // Request s-1 is answered after 10*s ms, then paused 100 ms, e.g. s = 1 gives 110.
      EXPECT_EQ(10 * s + 100, U32(r, 8) - previous);
    }
    previous = U32(r, 8);
  }
  // Every answered request, including the last, is followed by one 100 ms pause.
  EXPECT_EQ((std::vector<uint32_t>{100, 100, 100, 100}), fake.sleeps);
}

// Only the echo reply to a request (this process's identifier and the request's sequence
// number) answers it; anything else arriving meanwhile is passed over and the wait goes on.
// The round trip is the average over the answered requests.
TEST_F(SocketPingEngineTest, WaitsForTheReplyToEachRequest) {
  const int kOther = 10054;  // any other socket error
  struct Case {
    const char* name;
    std::vector<FakeRequestPlan> plans;
    int result;
    unsigned long rtt;
    size_t sends;
    std::string out, err;
  } cases[] = {
      {"four replies", {Answer(10), Answer(20), Answer(30), Answer(40)}, 1, 25, 4, "", ""},
      {"average over the answered requests",
       {Answer(20), Answer({Packet(5, 0, true)}), Answer({Packet(5, 0, true)}),
        Answer({Packet(5, 0, true)})},
       1,
       20,
       4,
       "",
       ""},
      {"0 ms counts as 1", {Answer(0), Answer(0), Answer(0), Answer(0)}, 1, 1, 4, "", ""},
      {"own request skipped",
       {Answer({Packet(0, 8), Reply(20)}), Answer({Packet(1, 8), Reply(20)}), Answer(20),
        Answer(20)},
       1,
       20,
       4,
       "",
       ""},
      {"another process's reply passed over",
       {Answer({Packet(3, 0, true), Reply(10)}), Answer(40), Answer(40), Answer(40)},
       1,
       33,
       4,
       "",
       ""},
      {"a late reply to an earlier request passed over",
       {Answer(10), Answer({Late(2, 1), Reply(10)}), Answer({Late(4, 2)}), Answer(10)},
       1,
       10,
       4,
       "",
       ""},
      {"a router's answer, then the reply",
       {Answer({Packet(2, 3), Reply(10)}), Answer(40), Answer(40), Answer(40)},
       1,
       33,
       4,
       "",
       "non-echo type 3 recvd\n"},
      {"other type alone",
       {Answer({Packet(2, 3)}), Answer(40), Answer(40), Answer(40)},
       1,
       40,
       4,
       "",
       "non-echo type 3 recvd\n"},
      {"another process's request",
       {Answer({Packet(2, 8, true)}), Answer(40), Answer(40), Answer(40)},
       1,
       40,
       4,
       "",
       "non-echo type 8 recvd\n"},
      {"short packet",
       {Answer({Sized(20, 27)}), Answer(40), Answer(40), Answer(40)},
       1,
       40,
       4,
       "Too few bytes from 10.1.2.3\n",
       ""},
      {"longer IP header",
       {Answer({Sized(24, 68)}), Answer({Sized(60, 104)}), Answer(0), Answer(5)},
       1,
       4,
       4,
       "",
       ""},
      {"short for a longer header",
       {Answer({Sized(24, 31)}), Answer(40), Answer(40), Answer(40)},
       1,
       40,
       4,
       "Too few bytes from 10.1.2.3\n",
       ""},
      {"reply cut before its timestamp",
       {Answer({Sized(24, 35)}), Answer(40), Answer(40), Answer(40)},
       1,
       40,
       4,
       "",
       ""},
      {"lost reply is one failed request",
       {Answer(10), Silence(), Answer(10), Answer(10)},
       1,
       10,
       4,
       "",
       ""},
      {"one answered request of four",
       {Silence(), Silence(), Answer(9), Silence()},
       1,
       9,
       4,
       "",
       ""},
      {"no replies at all", {Silence(), Silence(), Silence(), Silence()}, 0, 0, 4, "", ""},
      {"time-out error on receive",
       {Idle(KOR_NET_TIMEDOUT), Answer(8), Answer(8), Answer(8)},
       1,
       8,
       4,
       "",
       ""},
      {"other receive error ends the check",
       {Answer(10), Idle(kOther), Answer(10), Answer(10)},
       0,
       10,
       2,
       "",
       ""},
      {"a passing error then the reply",
       {Answer({Fails(kOther), Reply(12)}), Answer(12), Answer(12), Answer(12)},
       1,
       12,
       4,
       "",
       ""},
      {"send time-out",
       {SendFails(KOR_NET_TIMEDOUT), Answer(40), Answer(40), Answer(40)},
       1,
       40,
       4,
       "",
       ""},
      {"send would block",
       {Answer(40), SendFails(KOR_NET_WOULDBLOCK), Answer(40), Answer(40)},
       1,
       40,
       4,
       "",
       ""},
      {"other send error ends the check",
       {Answer(10), Answer(30), SendFails(10051), Answer(40)},
       0,
       40,
       3,
       "",
       ""},
  };
  // Each case gets a fresh fake; rtt starts at 12345 so a value the engine never wrote shows up,
  // and captured output checks which skipped packets are reported and where. In the rounding cases
  // 130 ms over four requests gives 33, and headers of 24 and 60 bytes still find their replies: 5
  // + 5 + 1 + 5 over four gives 4, a 0 ms reply counting as 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform f;
    f.plans = c.plans;
    unsigned long rtt = 12345;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = Run("127.0.0.1", &rtt);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.rtt, rtt);
    // The send count shows where a fatal error stopped the loop, e.g. 2 when the second request's
    // receive fails.
    EXPECT_EQ(c.sends, f.sent.size());
    EXPECT_EQ(c.out, out);
    EXPECT_EQ(c.err, err);
  }
}

// A lost request waits its full 1500 ms in 1 ms polls, and only answered requests take the 100 ms
// pause.
TEST_F(SocketPingEngineTest, WaitsForTheTimeOutThenGoesOnAtOnce) {
  fake.plans = {Silence(), Answer(10), Answer(10), Answer(10)};
  unsigned long rtt = 0;
  ASSERT_EQ(1, Run("127.0.0.1", &rtt));
  // 1500 polls with 1 ms pauses, no 100 ms pause after the lost request.
  ASSERT_EQ(4u, fake.sent.size());
  // The fake clock advances 1 ms per poll, so the next request is stamped 1500 ms later.
  EXPECT_EQ(1500u, U32(fake.sent[1], 8) - U32(fake.sent[0], 8));
  // 1500 one-millisecond polls for the lost request plus three 100 ms pauses.
  EXPECT_EQ(1500u + 3, fake.sleeps.size());
}

// With each clock reading 700 ms later, the wait ends on elapsed time after a few polls rather
// than after a fixed poll count.
TEST_F(SocketPingEngineTest, SlowClockEndsTheWaitByElapsedTime) {
  fake.tickStep = 700;  // every reading of the clock jumps 700 ms
  fake.plans = {Silence(), Silence(), Silence(), Silence()};
  unsigned long rtt = 99;
  EXPECT_EQ(0, Run("127.0.0.1", &rtt));
  // With no request answered, rtt is written as 0 and the result is 0.
  EXPECT_EQ(0u, rtt);
  EXPECT_EQ(4u, fake.sent.size());
  // At most two sleeps per request shows no request polled on past its time-out.
  EXPECT_LE(fake.sleeps.size(), 8u);
}

TEST_F(SocketPingEngineTest, RefusesBadHostsBeforeSending) {
  // Names in hosts resolve through the fake; resolves counts the lookups.
  fake.hosts["plc-7"] = 0x0A00A8C0;  // 192.168.0.10
  struct Case {
    const char* name;
    const char* host;  // null: no text
    int result;
    unsigned long rtt;
    int resolves;
    size_t sends;
  } cases[] = {
      {"null host", nullptr, 0, 777, 0, 0},
      {"empty host", "", 0, 777, 0, 0},
      {"unknown name", "no-such-plc", 0, 0, 1, 0},
      {"broadcast text is looked up by name", "255.255.255.255", 0, 0, 1, 0},
      {"known name", "plc-7", 1, 10, 1, 4},
      {"numeric address", "10.1.2.3", 1, 10, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform f;
    f.hosts = fake.hosts;
    f.plans = {Answer(10), Answer(10), Answer(10), Answer(10)};
    SocketPingEngine engine;
    ASSERT_EQ(1, engine.Init(0));
    std::string text = c.host ? c.host : "";
    unsigned long rtt = 777;
    EXPECT_EQ(c.result, engine.Check(c.host ? &text[0] : nullptr, &rtt));
    EXPECT_EQ(c.rtt, rtt);
    EXPECT_EQ(c.resolves, f.resolves);
    EXPECT_EQ(c.sends, f.sent.size());
    if (c.sends) {
      // The first request goes to the resolved or parsed address as stored in memory.
      EXPECT_EQ(std::string(c.host) == "plc-7" ? 0x0A00A8C0u : 0x0302010Au, f.sentTo[0]);
    }
    // The output pointer may be null.
    f.sent.clear();
    // A null output pointer gives the same result; the round trip is simply not stored.
    EXPECT_EQ(c.result, engine.Check(c.host ? &text[0] : nullptr, nullptr));
  }
}

// A refused raw socket leaves the engine not ready; Check then returns 0 without sending or
// writing rtt.
TEST_F(SocketPingEngineTest, EngineThatIsNotReadyDoesNotSend) {
  fake.rawRefused = true;
  SocketPingEngine engine;
  EXPECT_EQ(0, engine.Init(1));
  char host[] = "127.0.0.1";
  unsigned long rtt = 777;
  EXPECT_EQ(0, engine.Check(host, &rtt));
  EXPECT_EQ(777u, rtt);
  EXPECT_TRUE(fake.sent.empty());
}

}  // namespace
