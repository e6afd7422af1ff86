// PingFaultSweepTest.cpp - every fallible step of a reachability check fails once, on both
// engines: the check still gives a clear result and gives back every socket, start-up,
// helper library and heap block.
#include <gtest/gtest.h>

#include <korutil/KorPing.h>

#include <string>

#include "ping/FakePlatform.h"
#include "support/FaultInjector.h"

namespace {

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
