// PingCommand.cpp - "korutil ping HOST": reachability checks and their round trips.
#include "tools/Korutil.h"

#include <korutil/KorPing.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

int RunPing(const std::string& host, int count) {
  std::vector<char> name(host.begin(), host.end());
  name.push_back('\0');
  KorPing ping(1);  // the engine starts (and stops) Windows Sockets itself

  int answered = 0;
  unsigned long fastest = 0, slowest = 0, sum = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::seconds(1));  // as ping does
    unsigned long roundTrip = 0;
    if (!ping.CheckConnection(name.data(), &roundTrip)) {
      if (count > 1) std::printf("%s did not answer\n", host.c_str());
      continue;
    }
    std::printf("%s answered in %lu ms\n", host.c_str(), roundTrip);
    std::fflush(stdout);
    fastest = answered ? std::min(fastest, roundTrip) : roundTrip;
    slowest = std::max(slowest, roundTrip);
    sum += roundTrip;
    ++answered;
  }
  if (count > 1 && answered > 0)
    std::printf("%d checks, %d answered, round trip min/avg/max = %lu/%lu/%lu ms\n", count,
                answered, fastest, sum / static_cast<unsigned long>(answered), slowest);
  if (answered == 0)
    return ReportFailure(host + " did not answer (or ICMP echo is not allowed here)");
  return KORUTIL_EXIT_OK;
}
