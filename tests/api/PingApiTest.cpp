// PingApiTest.cpp - the shipped shared library: KorPing through its exported interface.
#include <korutil/KorUtil.h>

#include <gtest/gtest.h>

namespace {

TEST(ApiPing, BadHostsAndCopies) {
  KorPing ping(1);
  KorPing copy(ping);
  KorPing assigned(0);
  assigned = copy;
  unsigned long rtt = 777;
  // A copy-constructed and then assigned object still fails on a null host and leaves rtt
  // untouched at 777.
  EXPECT_EQ(0, assigned.CheckConnection(nullptr, &rtt));
  EXPECT_EQ(777u, rtt);
  char empty[] = "";
  EXPECT_EQ(0, copy.CheckConnection(empty, &rtt));
}

TEST(ApiPing, LoopbackAnswersWhereEchoIsAllowed) {
  KorPing ping(1);
  char loopback[] = "127.0.0.1";
  unsigned long rtt = 0;
  int answered = ping.CheckConnection(loopback, &rtt);
#ifdef _WIN32
  ASSERT_EQ(1, answered);  // ICMP.DLL is always there
#else
  // Outside Windows, a loopback that does not answer is taken as missing permission, and the test
  // is skipped rather than failed.
  if (!answered)
    GTEST_SKIP() << "no ICMP echo facility for this process (needs root or open ping sockets)";
#endif
  // A reply must report at least 1 and under 100, so even a loopback answer is never 0.
  EXPECT_GE(rtt, 1u);
  EXPECT_LT(rtt, 100u);
}

}  // namespace
