// Messages.cpp - the one-line failure message of every subcommand.
#include "tools/Korutil.h"

#include <cstdio>

int ReportFailure(const std::string& message) {
  std::fprintf(stderr, "korutil: %s\n", message.c_str());
  return KORUTIL_EXIT_FAILED;
}
