// PingCommandTest.cpp - "korutil ping": an answer with its round trip, or one line why not.
#include "tests/tools/ToolRunner.h"
#include "tools/Korutil.h"

#include "platform/PlatformReach.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

// Whether loopback answers depends on the machine (ICMP rights); either outcome must be
// reported in its own form, with the reason.
TEST(ToolsPing, LoopbackAnswersOrSaysWhyNot) {
  const ToolResult r = RunKorutil({"ping", "127.0.0.1"});
  if (r.exitCode == 0) {
    EXPECT_TRUE(std::regex_match(r.out, std::regex("127\\.0\\.0\\.1 answered in [0-9]+ ms\n")))
        << r.out;
  } else {
    EXPECT_EQ(1, r.exitCode);
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("korutil: 127\\.0\\.0\\.1 did not answer: (no permission to send ICMP "
                          "echo requests here; .*ping_group_range.*CAP_NET_RAW.*|no reply "
                          "within the time.*)\n")))
        << r.err;
  }
}

TEST(ToolsPing, UnknownHostSaysTheNameDidNotResolve) {
  const ToolResult r = RunKorutil({"ping", "no-such-host.invalid"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("korutil: no-such-host.invalid did not answer: the name "
                                          "no-such-host.invalid did not resolve"))
      << r.err;
  EXPECT_EQ("", r.out);
}

// Several checks a second apart: a line for each, then the summary, answered or not.
TEST(ToolsPing, CountAlwaysEndsWithASummary) {
  ToolResult r = RunKorutil({"ping", "-c", "2", "no-such-host.invalid"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ(
      "no-such-host.invalid did not answer\nno-such-host.invalid did not answer\n"
      "2 checks, 0 answered\n",
      r.out);
  r = RunKorutil({"ping", "-c", "2", "127.0.0.1"});
  if (r.exitCode != 0) GTEST_SKIP() << "loopback does not answer here: " << r.err;
  EXPECT_TRUE(std::regex_match(
      r.out, std::regex("(127\\.0\\.0\\.1 (answered in [0-9]+ ms|did not answer)\n){2}"
                        "2 checks, [12] answered, round trip min/avg/max = "
                        "[0-9]+/[0-9]+/[0-9]+ ms\n")))
      << r.out;
}

TEST(ToolsPing, CountOutsideItsRangeIsAUsageError) {
  for (const char* count : {"0", "-1", "1001", "x"}) {
    SCOPED_TRACE(count);
    const ToolResult r = RunKorutil({"ping", "-c", count, "127.0.0.1"});
    EXPECT_EQ(2, r.exitCode);
    EXPECT_EQ("", r.out);
  }
}

// The reason for no answer follows what the system says of the name and of the right to
// send, each said in its own words (run in-process with the system's answers replaced; the
// host does not resolve for the check itself, so no reply comes).
TEST(ToolsPing, NoAnswerGivesTheSystemsReason) {
  struct Case {
    int resolved;
    const char* why;
    int permitted;
    const char* says;
  } cases[] = {
      {-1, "Windows Sockets did not start", 1, "did not answer: Windows Sockets did not start\n"},
      {0, "Name or service not known", 1,
       "did not answer: the name tools-ping.invalid did not resolve to an IPv4 address (Name or "
       "service not known)\n"},
      {1, "", 0, "did not answer: no permission to send ICMP echo requests here; admit"},
      {1, "", 1, "did not answer: no reply within the time (about 6 s)\n"},
      {1, "", -1, "did not answer: no reply within the time (about 6 s)\n"},
  };
  static const Case* current;
  const KorReachOps saved = KorPlatformReach();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    current = &c;
    KorPlatformReach().resolve = [](const char*, char* why, unsigned size) {
      std::snprintf(why, size, "%s", current->why);
      return current->resolved;
    };
    KorPlatformReach().icmpPermitted = [] { return current->permitted; };
    testing::internal::CaptureStderr();
    const int code = RunPing("tools-ping.invalid", 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, code);
    EXPECT_EQ(0u, err.find(std::string("korutil: tools-ping.invalid ") + c.says)) << err;
  }
  KorPlatformReach() = saved;
}
