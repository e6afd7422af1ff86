// consumer.cpp - a tiny program built against an installed KorUtil: prints the version and
// a formatted string, and exits 0 when both are what the library promises.
#include <korutil/KorUtil.h>

#include <cstdio>
#include <cstring>

int main() {
  const unsigned int version = KorUtilVersion();
  KorString text;
  text.Printf("KorUtil %u.%u", version >> 24, (version >> 16) & 0xFF);
  std::printf("%s\n", static_cast<char*>(text));
  return version == 0x01000000u && std::strcmp(text, "KorUtil 1.0") == 0 ? 0 : 1;
}
