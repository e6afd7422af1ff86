// KorUtilDemo.cpp - shows the library frame and its strings at work.
#include <korutil/KorUtil.h>

#include <cstdio>

int main() {
  unsigned int version = KorUtilVersion();
  std::printf("KorUtil %u.%u.%u.%u\n", version >> 24, (version >> 16) & 0xFF, (version >> 8) & 0xFF,
              version & 0xFF);
  return 0;
}
