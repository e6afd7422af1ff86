// PingCommand.cpp - "korutil ping HOST": reachability checks, their round trips, and why a
// host did not answer.
#include "tools/Korutil.h"

#include <korutil/KorPing.h>

#include "platform/PlatformReach.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Why nothing answered: the name does not resolve, or ICMP cannot be sent here; "" when
// neither, so the host simply did not reply in time.
std::string WhyNoAnswer(const std::string& host) {
  char reason[256] = "";
  const int resolved = KorPlatformReach().resolve(host.c_str(), reason, sizeof reason);
  if (resolved < 0) return reason;
  if (resolved == 0)
    return "the name " + host + " did not resolve to an IPv4 address (" + reason + ")";
  if (KorPlatformReach().icmpPermitted() == 0)
    return "no permission to send ICMP echo requests here; admit this user's group with "
           "sysctl net.ipv4.ping_group_range (e.g. \"0 2147483647\"), or give the program "
           "CAP_NET_RAW (setcap cap_net_raw+ep korutil)";
  return "";
}

}  // namespace

int RunPing(const std::string& host, int count) {
  std::vector<char> name(host.begin(), host.end());
  name.push_back('\0');
  KorPing ping(1);  // the engine starts (and stops) Windows Sockets itself

  int answered = 0;
  unsigned long fastest = 0, slowest = 0, sum = 0;
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::seconds(1));  // as ping does
    unsigned long roundTrip = 0;
    std::string line;
    if (!ping.CheckConnection(name.data(), &roundTrip)) {
      if (count == 1) break;
      line = host + " did not answer\n";
    } else {
      line = host + " answered in " + std::to_string(roundTrip) + " ms\n";
      fastest = answered ? std::min(fastest, roundTrip) : roundTrip;
      slowest = std::max(slowest, roundTrip);
      sum += roundTrip;
      ++answered;
    }
    // Each line as it comes, so that a long run shows progress.
    if (FinishOutput(line) != KORUTIL_EXIT_OK) return KORUTIL_EXIT_FAILED;
  }
  if (count > 1) {
    std::string summary =
        std::to_string(count) + " checks, " + std::to_string(answered) + " answered";
    if (answered > 0)
      summary += ", round trip min/avg/max = " + std::to_string(fastest) + "/" +
                 std::to_string(sum / static_cast<unsigned long>(answered)) + "/" +
                 std::to_string(slowest) + " ms";
    if (FinishOutput(summary + "\n") != KORUTIL_EXIT_OK) return KORUTIL_EXIT_FAILED;
  }
  if (answered > 0) return KORUTIL_EXIT_OK;
  const std::string why = WhyNoAnswer(host);
  return ReportFailure(
      host + " did not answer: " + (why.empty() ? "no reply within the time (about 6 s)" : why));
}
