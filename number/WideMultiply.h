// WideMultiply.h - the full 128-bit product of two 64-bit numbers, and bit counts.
#ifndef KORUTIL_NUMBER_WIDEMULTIPLY_H
#define KORUTIL_NUMBER_WIDEMULTIPLY_H

#include <cstdint>

// The high and low halves of a * b from 32-bit pieces: the route for compilers without a
// 128-bit integer type (i686), and the reference the tests hold the compiler's product to.
inline void KorMultiply64Portable(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                                  std::uint64_t& low) {
  const std::uint64_t aLow = static_cast<std::uint32_t>(a), aHigh = a >> 32;
  const std::uint64_t bLow = static_cast<std::uint32_t>(b), bHigh = b >> 32;
  const std::uint64_t ll = aLow * bLow, lh = aLow * bHigh, hl = aHigh * bLow, hh = aHigh * bHigh;
  // Below 2^34: three terms each below 2^32.
  const std::uint64_t middle =
      (ll >> 32) + static_cast<std::uint32_t>(lh) + static_cast<std::uint32_t>(hl);
  high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
  low = (middle << 32) | static_cast<std::uint32_t>(ll);
}

// The high and low halves of a * b: one multiply instruction where the compiler has a
// 128-bit integer type.
inline void KorMultiply64(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                          std::uint64_t& low) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Wide;
  const Wide product = static_cast<Wide>(a) * b;
  high = static_cast<std::uint64_t>(product >> 64);
  low = static_cast<std::uint64_t>(product);
#else
  KorMultiply64Portable(a, b, high, low);
#endif
}

// The count of zero bits above the highest set bit of `v`; `v` must not be 0.
inline int KorLeadingZeros64(std::uint64_t v) { return __builtin_clzll(v); }

// The count of zero bits below the lowest set bit of `v`; `v` must not be 0.
inline int KorTrailingZeros64(std::uint64_t v) { return __builtin_ctzll(v); }

#endif
