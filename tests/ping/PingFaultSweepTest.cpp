// PingFaultSweepTest.cpp - every fallible step of a reachability check fails once, on both
// engines: the check still gives a clear result and gives back every socket, start-up,
// helper library and heap block.
#include <gtest/gtest.h>

#include <korutil/KorPing.h>

#include <cstring>
#include <string>

#include "ping/FakePlatform.h"
#include "support/FaultInjector.h"

namespace {

// The scripted platform and its injector are in use together for the fake's lifetime, and
// every table is as it was afterwards, so no scripted or counting operation outlives a test.
TEST(PingFaultSweep, ScriptedPlatformPutsEveryTableBack) {
  const KorPlatformTables before = KorPlatformCurrentTables();
  {
    FakePlatform f;
    const KorPlatformTables during = KorPlatformCurrentTables();
    EXPECT_NE(before.net.startup, during.net.startup);
    EXPECT_NE(before.icmp.load, during.icmp.load);
    EXPECT_NE(before.clock.tick, during.clock.tick);
    EXPECT_NE(before.file.open, during.file.open);  // the injector's counting layer
    EXPECT_NE(before.heap.allocate, during.heap.allocate);
    // Scripted operations answer beneath the injector while it is not armed.
    f.tickStep = 5;
    const uint32_t t0 = during.clock.tick();
    EXPECT_EQ(t0 + 5, during.clock.tick());
    EXPECT_EQ(0, during.net.startup(0x0202));
    EXPECT_EQ(1u, f.startups.size());
    EXPECT_EQ(1, f.injector().NetStarts());
    during.net.cleanup();
  }
  const KorPlatformTables after = KorPlatformCurrentTables();
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
}

TEST(PingFaultSweep, EveryStepFailsOnceOnBothEngines) {
  struct Case {
    const char* name;
    bool helperMissing;
    long minimumSteps;  // a sweep that covers fewer never reached the engine's transfers
  } cases[] = {
      {"helper library", false, 6},
      {"raw socket", true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform f;  // the scripted sockets, helper and clock beneath the injector
    f.icmpMissing = c.helperMissing;
    f.icmpDelay = 3;
    FaultInjector& injector = f.injector();
    const long covered = RunFaultSweep(injector, FaultInjector::kFail, [&](FaultInjector& inj) {
      f.sent.clear();
      f.echoes.clear();
      FakeRequestPlan answer;
      answer.packets.push_back(Reply(3));
      f.plans.assign(4, answer);
      int result;
      unsigned long rtt = 777;
      {
        ArmedScope armed(inj);
        KorPing ping(1);
        std::string host = "127.0.0.1";
        result = ping.CheckConnection(&host[0], &rtt);
      }
      if (!inj.Injected()) {
        EXPECT_EQ(1, result);
        EXPECT_EQ(3u, rtt);
      } else {
        EXPECT_TRUE(result == 0 || result == 1) << inj.InjectedAt();
      }
      EXPECT_EQ(0, inj.OpenSockets()) << inj.InjectedAt();
      EXPECT_EQ(0, inj.NetStarts()) << inj.InjectedAt();
      EXPECT_EQ(0, inj.IcmpLibraries()) << inj.InjectedAt();
      EXPECT_EQ(0, inj.HeapBlocks()) << inj.InjectedAt();
    });
    EXPECT_GE(covered, c.minimumSteps);
  }
}

}  // namespace
