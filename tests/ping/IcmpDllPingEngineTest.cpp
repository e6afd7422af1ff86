// IcmpDllPingEngineTest.cpp - the helper-library engine against a scripted library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ping/FakePlatform.h"
#include "ping/IcmpDllPingEngine.h"

namespace {

// Each case uses a fresh FakePlatform. Init(flag) starts sockets with version 0x0202 only when
// flag is non-zero, and a failed start-up ends Init before any load. A missing library gives no
// load. A missing function still counts one load but leaves the engine not ready. After delete,
// unloads equal loads. Cleanup happens only for a start-up that Init made and that succeeded.
TEST(IcmpDllPingEngine, InitNeedsTheLibraryAndAllThreeFunctions) {
  struct Case {
    const char* name;
    int flag, startupResult;
    bool missing;
    const char* missingFunction;
    int ready, loads;
  } cases[] = {
      {"ready", 1, 0, false, nullptr, 1, 1},
      {"caller started sockets", 0, 0, false, nullptr, 1, 1},
      {"start-up fails", 1, 10091, false, nullptr, 0, 0},
      {"library missing", 1, 0, true, nullptr, 0, 0},
      {"no IcmpCreateFile", 1, 0, false, "IcmpCreateFile", 0, 1},
      {"no IcmpCloseHandle", 1, 0, false, "IcmpCloseHandle", 0, 1},
      {"no IcmpSendEcho", 1, 0, false, "IcmpSendEcho", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform f;
    f.startupResult = c.startupResult;
    f.icmpMissing = c.missing;
    if (c.missingFunction) f.icmpFunctionsMissing.insert(c.missingFunction);
    {
      // The engine is held through a PingEngine pointer, so delete goes through the base class;
      // the unload count checked afterwards shows the library is still released that way.
      PingEngine* engine = new IcmpDllPingEngine;
      EXPECT_EQ(0, engine->IsReady());
      EXPECT_EQ(c.ready, engine->Init(c.flag));
      EXPECT_EQ(c.ready, engine->IsReady());
      EXPECT_EQ(c.flag ? std::vector<uint16_t>{0x0202} : std::vector<uint16_t>{}, f.startups);
      EXPECT_EQ(c.loads, f.loads);
      EXPECT_EQ(0, f.unloads);  // kept loaded, even without all functions, until destruction
      delete engine;            // through the base: the library is unloaded
    }
    EXPECT_EQ(c.loads, f.unloads);
    EXPECT_EQ(c.flag && c.startupResult == 0 ? 1 : 0, f.cleanups);
  }
}

// fake is declared before engine, so its scripted tables are in place when SetUp calls Init, and
// it is destroyed only after the engine.
class IcmpDllPingCheck : public ::testing::Test {
protected:
  void SetUp() override {
    fake.hosts["plc-7"] = 0x0A00A8C0;
    fake.hosts["0.0.0.0"] = 0x0B00A8C0;
    ASSERT_EQ(1, engine.Init(1));
  }
  // Hands Check a writable copy of the host text; a null host stays null.
  int Check(const char* host, unsigned long* out) {
    std::string text = host ? host : "";
    return engine.Check(host ? &text[0] : nullptr, out);
  }
  FakePlatform fake;
  IcmpDllPingEngine engine;
};

// The fake advances its clock by icmpDelay inside IcmpSendEcho, so the measured round trip is
// exactly 37. The payload is the 32 characters from space to '?'. A dotted address is used
// directly, so the resolver is never called.
TEST_F(IcmpDllPingCheck, SendsOneRequestWithTheFixedParameters) {
  fake.icmpDelay = 37;
  unsigned long rtt = 0;
  ASSERT_EQ(1, Check("127.0.0.1", &rtt));
  EXPECT_EQ(37u, rtt);
  ASSERT_EQ(1u, fake.echoes.size());
  const FakePlatform::EchoCall& e = fake.echoes[0];
  EXPECT_EQ(0x0100007Fu, e.address);
  std::string payload(e.data.begin(), e.data.end());
  EXPECT_EQ(" !\"#$%&'()*+,-./0123456789:;<=>?", payload);
  EXPECT_EQ(64, e.options.ttl);
  EXPECT_EQ(0, e.options.tos);
  EXPECT_EQ(0, e.options.flags);
  EXPECT_EQ(0, e.options.optionsSize);
  EXPECT_EQ(nullptr, e.options.optionsData);
  EXPECT_EQ(8220u, e.replySize);
  EXPECT_EQ(5000u, e.timeout);
  EXPECT_EQ(1, fake.icmpCreates);
  EXPECT_EQ(1, fake.icmpCloses);
  EXPECT_EQ(0, fake.resolves);
}

TEST_F(IcmpDllPingCheck, ResultsAndRoundTrips) {
  struct Case {
    const char* name;
    const char* host;
    uint32_t replies, delay;
    bool createFails;
    int result;
    unsigned long rtt;
    int resolves;
    uint32_t address;  // of the request, when one is sent
  } cases[] = {
      {"0 ms reported as 1", "127.0.0.1", 1, 0, false, 1, 1, 0, 0x0100007F},
      {"1 ms stays 1", "127.0.0.1", 1, 1, false, 1, 1, 0, 0x0100007F},
      {"2 ms", "127.0.0.1", 1, 2, false, 1, 2, 0, 0x0100007F},
      {"several replies", "127.0.0.1", 3, 9, false, 1, 9, 0, 0x0100007F},
      {"no reply", "127.0.0.1", 0, 5000, false, 0, 0, 0, 0x0100007F},
      {"broadcast without lookup", "255.255.255.255", 1, 4, false, 1, 4, 0, 0xFFFFFFFF},
      {"0.0.0.0 is looked up by name", "0.0.0.0", 1, 4, false, 1, 4, 1, 0x0B00A8C0},
      {"host name", "plc-7", 1, 4, false, 1, 4, 1, 0x0A00A8C0},
      {"unknown name", "no-such-plc", 1, 4, false, 0, 0, 1, 0},
      {"empty text names no host", "", 1, 4, false, 0, 0, 0, 0},
      {"no ICMP handle", "127.0.0.1", 1, 4, true, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's fake lives across all rows, so its records and counters are reset before each
    // one.
    fake.echoes.clear();
    fake.resolves = fake.icmpCreates = fake.icmpCloses = 0;
    fake.icmpReplies = c.replies;
    fake.icmpDelay = c.delay;
    fake.icmpCreateFails = c.createFails;
    unsigned long rtt = 777;
    EXPECT_EQ(c.result, Check(c.host, &rtt));
    EXPECT_EQ(c.rtt, rtt);
    EXPECT_EQ(c.resolves, fake.resolves);
    bool sent = c.address != 0;
    ASSERT_EQ(sent ? 1u : 0u, fake.echoes.size());
    if (sent) {
      EXPECT_EQ(c.address, fake.echoes[0].address);
    }
    EXPECT_EQ(fake.icmpCreates, fake.icmpCloses);  // every handle opened is closed
    EXPECT_EQ(c.result, Check(c.host, nullptr));   // the output pointer may be null
  }
}

// Routers answer for a host they cannot reach; such records are counted by the helper
// library but do not make the host answer.
TEST_F(IcmpDllPingCheck, OnlyASuccessfulReplyCounts) {
  // The fake writes these statuses into the reply records in order. Only a record with status 0,
  // as in the third row, makes the result 1, and the round trip is then the 6 ms clock advance.
  const uint32_t kDestinationUnreachable = 11003, kTtlExpired = 11013;
  struct Case {
    const char* name;
    uint32_t replies;
    std::vector<uint32_t> statuses;
    int result;
    unsigned long rtt;
  } cases[] = {
      {"destination unreachable", 1, {kDestinationUnreachable}, 0, 0},
      {"time to live expired", 1, {kTtlExpired}, 0, 0},
      {"an echo reply after a router's answer", 2, {kDestinationUnreachable, 0}, 1, 6},
      {"two router answers", 2, {kTtlExpired, kDestinationUnreachable}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.icmpReplies = c.replies;
    fake.icmpStatuses = c.statuses;
    fake.icmpDelay = 6;
    unsigned long rtt = 777;
    EXPECT_EQ(c.result, Check("127.0.0.1", &rtt));
    EXPECT_EQ(c.rtt, rtt);
  }
  EXPECT_EQ(fake.icmpCreates, fake.icmpCloses);
}

// With a null host, Check returns 0 before any echo and leaves the 777 untouched, unlike the
// failures above, which write 0.
TEST_F(IcmpDllPingCheck, NullHostLeavesTheOutputAlone) {
  unsigned long rtt = 777;
  EXPECT_EQ(0, Check(nullptr, &rtt));
  EXPECT_EQ(777u, rtt);
  EXPECT_TRUE(fake.echoes.empty());
}

// Init(0) fails because IcmpSendEcho cannot be found. Check on that engine still returns 0 and
// sets the output to 0, and no ICMP handle is ever created.
TEST(IcmpDllPingEngine, EngineWithoutItsFunctionsDoesNotSend) {
  FakePlatform f;
  f.icmpFunctionsMissing.insert("IcmpSendEcho");
  IcmpDllPingEngine engine;
  ASSERT_EQ(0, engine.Init(0));
  char host[] = "127.0.0.1";
  unsigned long rtt = 777;
  EXPECT_EQ(0, engine.Check(host, &rtt));
  EXPECT_EQ(0u, rtt);
  EXPECT_EQ(0, f.icmpCreates);
}

}  // namespace
