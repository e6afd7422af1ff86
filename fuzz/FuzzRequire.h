// FuzzRequire.h - the fuzz targets' check: a broken property names its file and line on
// standard error and aborts, so libFuzzer keeps the input.
#ifndef KORUTIL_FUZZ_FUZZREQUIRE_H
#define KORUTIL_FUZZ_FUZZREQUIRE_H

#include <cstdio>
#include <cstdlib>

inline void KorFuzzRequireAt(bool condition, const char* file, int line) {
  if (condition) return;
  std::fprintf(stderr, "%s:%d: property violated\n", file, line);
  std::abort();
}
#define Require(condition) KorFuzzRequireAt((condition), __FILE__, __LINE__)

#endif
