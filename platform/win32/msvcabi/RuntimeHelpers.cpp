// RuntimeHelpers.cpp - what code in Microsoft's C++ ABI expects of a C++ runtime and
// msvcrt.dll does not export: the nothrow allocation forms, the marker for floating-point
// use, the stack probe, the virtual table that type descriptors point to, and the C99
// functions that mingw-w64's headers route to its own static library.
//
// Everything else (operator new and delete, the 64-bit division helpers on i686, the
// dynamic cast and pure-call handlers, the C library) is imported from msvcrt.dll.
#include <cstdarg>
#include <cstddef>
#include <new>

// msvcrt.dll's own functions, declared here apart from the headers' inline routes (no C
// library header is included here for that reason).
extern "C" {
__declspec(dllimport) void* __cdecl malloc(std::size_t size);
__declspec(dllimport) int __cdecl _vscprintf(const char* format, va_list args);
__declspec(dllimport) int __cdecl _vsnprintf(char* buffer, std::size_t size, const char* format,
                                             va_list args);
__declspec(dllimport) int __cdecl vfprintf(void* stream, const char* format, va_list args);
__declspec(dllimport) double __cdecl strtod(const char* text, char** end);
}

// The nothrow allocation forms: msvcrt.dll's own operator delete releases with free, so
// these allocate with malloc. A request of 0 bytes still gives a distinct block.
namespace std {
const nothrow_t nothrow{};
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return malloc(size ? size : 1);
}

// Referenced by every object that uses floating point; its value is never read.
extern "C" int _fltused = 0;

// Type descriptors (run-time type information, used by dynamic_cast) start with a pointer
// to type_info's virtual table, which a C++ runtime would define. Only its address is
// used here: type_info objects of this library are never destroyed or called virtually.
extern "C" const void* const korTypeInfoTable[2] __asm__("??_7type_info@@6B@") = {0, 0};

// The stack probe: touches each page of a new stack frame larger than one page, in order,
// so that the guard page below the stack grows it. The size comes in eax (rax).
#if defined(_M_X64)
// Preserves every register; the caller moves the stack pointer itself.
__asm__(
    ".text\n"
    ".globl __chkstk\n"
    "__chkstk:\n"
    "  pushq %rcx\n"
    "  pushq %rax\n"
    "  cmpq $0x1000, %rax\n"
    "  leaq 24(%rsp), %rcx\n"  // the caller's stack pointer
    "  jb 2f\n"
    "1:\n"
    "  subq $0x1000, %rcx\n"
    "  testq %rcx, (%rcx)\n"
    "  subq $0x1000, %rax\n"
    "  cmpq $0x1000, %rax\n"
    "  ja 1b\n"
    "2:\n"
    "  subq %rax, %rcx\n"
    "  testq %rcx, (%rcx)\n"
    "  popq %rax\n"
    "  popq %rcx\n"
    "  ret\n");
#elif defined(_M_IX86)
// Also moves the stack pointer down by eax, keeping eax and ecx.
__asm__(
    ".text\n"
    ".globl __chkstk\n"
    "__chkstk:\n"
    "  pushl %ecx\n"
    "  cmpl $0x1000, %eax\n"
    "  leal 8(%esp), %ecx\n"  // the caller's stack pointer
    "  jb 2f\n"
    "1:\n"
    "  subl $0x1000, %ecx\n"
    "  testl %ecx, (%ecx)\n"
    "  subl $0x1000, %eax\n"
    "  cmpl $0x1000, %eax\n"
    "  ja 1b\n"
    "2:\n"
    "  subl %eax, %ecx\n"
    "  testl %ecx, (%ecx)\n"
    "  leal 4(%esp), %eax\n"  // where the return address is
    "  movl %ecx, %esp\n"
    "  movl -4(%eax), %ecx\n"  // ecx as it came
    "  pushl (%eax)\n"         // the return address on the new top
    "  subl %esp, %eax\n"      // eax as it came
    "  ret\n");
#endif

// mingw-w64's headers send vsnprintf, vfprintf and strtod to these. vsnprintf keeps its
// C99 contract over msvcrt.dll's: the result is the full length of the formatted text, and
// a buffer of at least one byte always ends with a zero.
extern "C" int __cdecl __mingw_vsnprintf(char* buffer, std::size_t size, const char* format,
                                         va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = _vscprintf(format, measure);
  va_end(measure);
  if (length < 0 || size == 0) return length;
  _vsnprintf(buffer, size, format, args);
  buffer[static_cast<std::size_t>(length) < size ? static_cast<std::size_t>(length) : size - 1] = 0;
  return length;
}

extern "C" int __cdecl __mingw_vfprintf(void* stream, const char* format, va_list args) {
  return vfprintf(stream, format, args);
}

extern "C" double __cdecl __mingw_strtod(const char* text, char** end) { return strtod(text, end); }

// trunc, which msvcrt.dll lacks: doubles of 2^52 and above (and infinities and NaNs) are
// whole already; the rest fit a 64-bit integer. A zero result keeps the argument's sign
// (value * 0.0).
extern "C" double __cdecl trunc(double value) {
  const double kWhole = 4503599627370496.0;  // 2^52
  if (!(value < kWhole && value > -kWhole)) return value;
  const double whole = static_cast<double>(static_cast<long long>(value));
  return whole == 0 ? value * 0.0 : whole;
}
