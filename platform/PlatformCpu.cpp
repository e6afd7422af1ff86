// PlatformCpu.cpp - processor features through the cpuid instruction, the same in every
// build and C++ ABI (no compiler runtime's feature table is needed).
#include "platform/PlatformCpu.h"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <cpuid.h>

namespace {

// Bits of cpuid leaf 1 (ecx), leaf 7 subleaf 0 (ebx) and of the XCR0 register.
const unsigned kOsxsave = 1u << 27;
const unsigned kAvx = 1u << 28;
const unsigned kAvx2 = 1u << 5;
const unsigned kXmmYmmState = 0x6;

bool AskAvx2() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  if ((c & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return false;
  unsigned xcr0Low, xcr0High;
  __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  if ((xcr0Low & kXmmYmmState) != kXmmYmmState) return false;
  if (__get_cpuid_max(0, 0) < 7) return false;
  __cpuid_count(7, 0, a, b, c, d);
  return (b & kAvx2) != 0;
}

}  // namespace

bool KorCpuHasAvx2() {
  // Every thread computes the same answer; a race only repeats the question.
  static const bool has = AskAvx2();
  return has;
}

#else

bool KorCpuHasAvx2() { return false; }

#endif
