// TextWord.h - reading a text eight bytes at a time, also past its terminator.
//
// A load may reach past the terminator of a text, into bytes that belong to nothing the
// caller owns, as long as it stays inside the page that holds the bytes it needs: memory is
// mapped or protected a page at a time, so such a load cannot fault. Functions that do so are
// marked KOR_READS_PAST_TERMINATOR and check the page themselves (KorBytesInPage).
#ifndef KORUTIL_NUMBER_TEXTWORD_H
#define KORUTIL_NUMBER_TEXTWORD_H

#include <cstddef>
#include <cstdint>

// Marks a function that loads whole words which may reach past a text's terminator (never
// past the end of the page that holds the text's first byte): the address and thread
// checkers leave its loads alone.
#if defined(__clang__) || defined(__GNUC__)
#define KOR_READS_PAST_TERMINATOR __attribute__((no_sanitize("address", "thread")))
#else
#define KOR_READS_PAST_TERMINATOR
#endif

// The smallest page of the machines the library runs on.
const std::uintptr_t kKorPageBytes = 4096;

// True when the `count` bytes from `p` (1 to a page) lie in one page.
inline bool KorBytesInPage(const char* p, std::size_t count) {
  return (reinterpret_cast<std::uintptr_t>(p) & (kKorPageBytes - 1)) <= kKorPageBytes - count;
}

// Eight text bytes, the first in the lowest byte whatever the machine's byte order. Reads
// without regard to alignment or to where the object at `p` ends.
KOR_READS_PAST_TERMINATOR inline std::uint64_t KorTextWord(const char* p) {
  typedef std::uint64_t __attribute__((may_alias, aligned(1))) Unaligned;
  std::uint64_t word = *reinterpret_cast<const Unaligned*>(p);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

// The high bit of the lowest zero byte of `word` (as KorTextWord gives it) is set, and no bit
// below it; 0 when no byte is zero. Bits above the lowest zero byte mean nothing.
inline std::uint64_t KorZeroByteMark(std::uint64_t word) {
  return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}

#endif
