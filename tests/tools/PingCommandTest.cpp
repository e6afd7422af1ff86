// PingCommandTest.cpp - "korutil ping": an answer with its round trip, or one line why not.
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>

#include <regex>

// Whether loopback answers depends on the machine (ICMP rights); either outcome must be
// reported in its own form.
TEST(ToolsPing, LoopbackAnswersOrSaysItDidNot) {
  const ToolResult r = RunKorutil({"ping", "127.0.0.1"});
  if (r.exitCode == 0) {
    EXPECT_TRUE(std::regex_match(r.out, std::regex("127\\.0\\.0\\.1 answered in [0-9]+ ms\n")))
        << r.out;
  } else {
    EXPECT_EQ(1, r.exitCode);
    EXPECT_NE(std::string::npos, r.err.find("korutil: 127.0.0.1 did not answer")) << r.err;
  }
}

TEST(ToolsPing, UnknownHostDoesNotAnswer) {
  const ToolResult r = RunKorutil({"ping", "no-such-host.invalid"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("korutil: no-such-host.invalid did not answer")) << r.err;
  EXPECT_EQ("", r.out);
}
