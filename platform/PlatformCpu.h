// PlatformCpu.h - what the processor offers beyond the instructions the library is built for.
#ifndef KORUTIL_PLATFORM_CPU_H
#define KORUTIL_PLATFORM_CPU_H

// True when the processor runs AVX2 instructions and the operating system keeps their
// 32-byte registers across thread switches. Asked of the processor at the first call;
// false on processors other than x86.
bool KorCpuHasAvx2();

#endif
