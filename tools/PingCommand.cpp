// PingCommand.cpp - "korutil ping HOST": one reachability check and its round trip.
#include "tools/Korutil.h"

#include <korutil/KorPing.h>

#include <cstdio>
#include <vector>

int RunPing(const std::string& host) {
  std::vector<char> name(host.begin(), host.end());
  name.push_back('\0');
  KorPing ping(1);  // the engine starts (and stops) Windows Sockets itself
  unsigned long roundTrip = 0;
  if (!ping.CheckConnection(name.data(), &roundTrip))
    return ReportFailure(host + " did not answer (or ICMP echo is not allowed here)");
  std::printf("%s answered in %lu ms\n", host.c_str(), roundTrip);
  return KORUTIL_EXIT_OK;
}
