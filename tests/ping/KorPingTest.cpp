// KorPingTest.cpp - engine selection and the sharing of one engine between copies.
#include <gtest/gtest.h>

#include <korutil/KorPing.h>

#include <string>
#include <type_traits>
#include <vector>

#include "ping/FakePlatform.h"

namespace {

FakeRequestPlan Answer(uint32_t delay) {
  FakeRequestPlan plan;
  plan.packets.push_back(Reply(delay));
  return plan;
}

int Check(KorPing& ping, const char* host, unsigned long* out) {
  std::string text = host ? host : "";
  return ping.CheckConnection(host ? &text[0] : nullptr, out);
}

TEST(KorPingSelection, HelperFirstThenRawSocketThenNothing) {
  struct Case {
    const char* name;
    bool helperMissing;
    const char* functionMissing;
    bool rawRefused;
    int startSockets;
    std::vector<uint16_t> startups;
    int rawOpened, echoes, sends, result;
  } cases[] = {
      {"helper library", false, nullptr, false, 1, {0x0202}, 0, 1, 0, 1},
      {"helper library, caller started sockets", false, nullptr, false, 0, {}, 0, 1, 0, 1},
      {"helper missing", true, nullptr, false, 1, {0x0202, 0x0102}, 1, 0, 4, 1},
      {"no IcmpCreateFile", false, "IcmpCreateFile", false, 1, {0x0202, 0x0102}, 1, 0, 4, 1},
      {"no IcmpCloseHandle", false, "IcmpCloseHandle", false, 1, {0x0202, 0x0102}, 1, 0, 4, 1},
      {"no IcmpSendEcho", false, "IcmpSendEcho", false, 0, {}, 1, 0, 4, 1},
      {"neither engine", true, nullptr, true, 1, {0x0202, 0x0102}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform f;
    f.icmpMissing = c.helperMissing;
    if (c.functionMissing) f.icmpFunctionsMissing.insert(c.functionMissing);
    f.rawRefused = c.rawRefused;
    f.icmpDelay = 3;
    f.plans = {Answer(3), Answer(3), Answer(3), Answer(3)};
    {
      KorPing ping(c.startSockets);
      EXPECT_EQ(c.startups, f.startups);
      // A helper library without its functions is unloaded with its engine at once.
      EXPECT_EQ(c.functionMissing ? 1 : 0, f.unloads);
      unsigned long rtt = 777;
      EXPECT_EQ(c.result, Check(ping, "127.0.0.1", &rtt));
      EXPECT_EQ(c.result ? 3u : 777u, rtt);  // no engine: the output is left alone
      EXPECT_EQ(c.rawOpened, f.rawOpened);
      EXPECT_EQ(static_cast<size_t>(c.echoes), f.echoes.size());
      EXPECT_EQ(static_cast<size_t>(c.sends), f.sent.size());
      // A null host gives 0 on every engine, and the output stays as it was.
      rtt = 777;
      EXPECT_EQ(0, Check(ping, nullptr, &rtt));
      EXPECT_EQ(777u, rtt);
    }
    // Every start-up of the sockets library is undone once its engine is gone.
    EXPECT_EQ(static_cast<int>(f.startups.size()), f.cleanups);
  }
}

// The int constructor converts: callers write `KorPing ping = 1;` and pass an int where a
// KorPing is taken.
static_assert(std::is_convertible<int, KorPing>::value, "KorPing(int) converts");

int CheckThrough(KorPing ping, const char* host) { return Check(ping, host, nullptr); }

TEST(KorPingSelection, ConstructsFromAnIntByConversion) {
  FakePlatform fake;
  fake.icmpDelay = 4;
  KorPing ping = 1;
  unsigned long rtt = 0;
  EXPECT_EQ(1, Check(ping, "127.0.0.1", &rtt));
  EXPECT_EQ(4u, rtt);
  EXPECT_EQ(1, CheckThrough(0, "127.0.0.1"));
}

TEST(KorPingSharing, CopiesShareOneEngineReleasedByTheLast) {
  FakePlatform f;
  unsigned long rtt = 0;
  {
    KorPing a(1);
    ASSERT_EQ(1, f.loads);
    {
      KorPing b(a);
      KorPing c(1);
      ASSERT_EQ(2, f.loads);
      c = a;  // c's own engine goes, as nobody else uses it
      EXPECT_EQ(1, f.unloads);
      c = c;
      a = b;  // the same engine already
      EXPECT_EQ(1, f.unloads);
      EXPECT_EQ(1, Check(c, "127.0.0.1", &rtt));
    }
    EXPECT_EQ(1, f.unloads);  // a still uses the engine
    EXPECT_EQ(1, Check(a, "127.0.0.1", &rtt));
    EXPECT_EQ(2u, f.echoes.size());
  }
  EXPECT_EQ(2, f.unloads);
  EXPECT_EQ(2, f.cleanups);
}

TEST(KorPingSharing, SocketEngineIsClosedOnceAfterAssignments) {
  FakePlatform f;
  f.icmpMissing = true;
  {
    KorPing* first = new KorPing(0);
    KorPing second(0);
    ASSERT_EQ(2, f.rawOpened);
    second = *first;
    EXPECT_EQ(1, f.closes);
    delete first;
    EXPECT_EQ(1, f.closes);
    f.plans = {Answer(8), Answer(8), Answer(8), Answer(8)};
    unsigned long rtt = 0;
    EXPECT_EQ(1, Check(second, "127.0.0.1", &rtt));
    EXPECT_EQ(8u, rtt);
  }
  EXPECT_EQ(2, f.closes);
}

TEST(KorPingSharing, FacadeWithoutEngineTakesAndGivesUpEngines) {
  FakePlatform f;
  f.icmpMissing = true;
  f.rawRefused = true;
  KorPing none(1);
  f.icmpMissing = false;
  {
    KorPing working(1);
    KorPing copyOfNone(none);
    copyOfNone = working;
    unsigned long rtt = 0;
    EXPECT_EQ(1, Check(copyOfNone, "127.0.0.1", &rtt));
    working = none;  // gives its engine up; copyOfNone keeps it
    EXPECT_EQ(0, f.unloads);
    EXPECT_EQ(0, Check(working, "127.0.0.1", &rtt));
  }
  EXPECT_EQ(1, f.unloads);
}

}  // namespace
