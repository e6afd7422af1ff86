// ByteReverse.h - byte reversal of image fields for the other byte order.
#ifndef KORUTIL_NUMBER_BYTEREVERSE_H
#define KORUTIL_NUMBER_BYTEREVERSE_H

#include <cstddef>
#include <cstdint>

// A whole field of 2, 4 or 8 bytes reversed: one instruction on the processors we build for.
inline std::uint16_t KorByteReverse(std::uint16_t v) { return __builtin_bswap16(v); }
inline std::uint32_t KorByteReverse(std::uint32_t v) { return __builtin_bswap32(v); }
inline std::uint64_t KorByteReverse(std::uint64_t v) { return __builtin_bswap64(v); }

// Reverses the `length` bytes at `bytes` in place (any length; a GUID field is 16).
inline void KorReverseBytes(unsigned char* bytes, std::size_t length) {
  if (length < 2) return;
  for (std::size_t i = 0, j = length - 1; i < j; ++i, --j) {
    const unsigned char b = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = b;
  }
}

#endif
