// StringBlock.h - helpers shared by the KorString sources for raw allocation blocks.
//
// A long block (capacity above 20) carries a private trailer right after its `capacity`
// text bytes, which callers never reach since their writes stay inside the capacity:
//   byte 0      always 0, so a text whose every byte was overwritten still ends in the block
//   byte 1      state of the stored length: unknown, known, or exposed
//   bytes 2..5  the text length, 32-bit, host order, unaligned
// Appends use a known length instead of measuring the whole text each time. Once the text
// has been handed out writable (operator char*), the caller may change it at any later
// time, so the block is marked exposed for good and its stored length is never trusted
// again; only a new block starts unexposed. Short blocks have no trailer.
#ifndef KORUTIL_TEXT_STRINGBLOCK_H
#define KORUTIL_TEXT_STRINGBLOCK_H

#include <korutil/KorString.h>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "number/TextWord.h"
#include "number/WideMultiply.h"
#include "platform/PlatformHeap.h"

const unsigned int kKorStringShortLimit = 20;  // largest capacity held in the short form
const unsigned char kKorStringLongHeader = 4;  // header bytes after byte 0 in the long form
const unsigned int kKorStringTrailerSize = 6;  // bytes after the text of a long block

// States of a long block's stored length.
const unsigned char kKorLengthUnknown = 0;  // measure the text
const unsigned char kKorLengthKnown = 1;    // the stored length is the text's
const unsigned char kKorLengthExposed = 2;  // the caller may write the text: always measure

// Largest capacity a block may have: the request (capacity + 5 header bytes + the trailer)
// must still fit an unsigned 32-bit size.
const unsigned long long kKorStringMaxCapacity = 0xFFFFFFFFull - 5 - kKorStringTrailerSize;

// Longest text an operation takes on: the length must fit a 32-bit `long` with room to grow.
const unsigned long long kKorStringMaxLength = 0x7FFFFFF0ull;

// The capacity a string grows to for a text of `length` characters: one more for a short
// text, one fifth more for a long one. May exceed kKorStringMaxCapacity.
inline unsigned long long KorStringGrowthCapacity(unsigned long long length) {
  return length <= kKorStringShortLimit ? length + 1 : length + length / 5 + 1;
}

// Bytes of a block of `capacity`, header and trailer included.
inline std::size_t KorStringBlockSize(unsigned int capacity) {
  return capacity <= kKorStringShortLimit ? static_cast<std::size_t>(capacity) + 1
                                          : static_cast<std::size_t>(capacity) + 1 +
                                                kKorStringLongHeader + kKorStringTrailerSize;
}

// True when `block` is a long one.
inline bool KorStringIsLong(const KorString::StringAlloc* block) {
  return block && reinterpret_cast<const unsigned char*>(block)[0] == kKorStringLongHeader;
}

// True when the `count` bytes at `text` share a byte with the long `block`, trailer included.
inline bool KorStringOverlapsBlock(const KorString::StringAlloc* block, const char* text,
                                   std::size_t count) {
  std::uint32_t capacity;
  std::memcpy(&capacity, reinterpret_cast<const unsigned char*>(block) + 1, sizeof capacity);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t end = start + KorStringBlockSize(capacity);
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(text);
  return at < end && (count == 0 ? at >= start : at + count > start);
}

// Releases a block that Alloc handed back to its caller (free = 0). Null is ignored.
inline void KorReleaseStringBlock(KorString::StringAlloc* block) {
  if (block) KorPlatformHeap().release(block);
}

// Resizes the long `block` to `capacity` (above the short limit, at most
// kKorStringMaxCapacity) in one heap request that keeps the block's start, so the text need
// not be copied aside: large blocks grow without touching their pages. The text keeps its
// first `length` characters (fewer than both capacities) and its length is stored, as in a
// fresh block; no pointer into the old block stays valid. Returns the new block, or null when
// the request fails, and then `block` has been released: the caller ends without block, as
// after any failed allocation.
inline KorString::StringAlloc* KorStringResizeLong(KorString::StringAlloc* block,
                                                   unsigned int capacity, std::size_t length) {
  const std::size_t size = KorStringBlockSize(capacity);
  const KorHeapOps& heap = KorPlatformHeap();
  unsigned char* bytes;
  if (heap.reallocate) {
    bytes = static_cast<unsigned char*>(heap.reallocate(block, size));
    if (!bytes) heap.release(block);
  } else {
    // A table without the operation (a test's own): a new block and a copy.
    bytes = static_cast<unsigned char*>(heap.allocate(size));
    if (bytes) std::memcpy(bytes, block, 1 + kKorStringLongHeader + length);
    heap.release(block);
  }
  if (!bytes) return 0;
  std::memcpy(bytes + 1, &capacity, sizeof capacity);
  bytes[1 + kKorStringLongHeader + length] = 0;
  unsigned char* trailer = bytes + 1 + kKorStringLongHeader + capacity;
  trailer[0] = 0;
  trailer[1] = kKorLengthKnown;  // a new block is never exposed
  const std::uint32_t stored = static_cast<std::uint32_t>(length);
  std::memcpy(trailer + 2, &stored, sizeof stored);
  return reinterpret_cast<KorString::StringAlloc*>(bytes);
}

// The trailer of `block`, and its capacity in `capacity`; null for no block or a short one.
inline unsigned char* KorStringTrailer(KorString::StringAlloc* block, std::uint32_t& capacity) {
  unsigned char* bytes = reinterpret_cast<unsigned char*>(block);
  if (!bytes || bytes[0] != kKorStringLongHeader) return 0;
  std::memcpy(&capacity, bytes + 1, sizeof capacity);
  return bytes + 1 + kKorStringLongHeader + capacity;
}

// The state byte of a trailer. operator char* marks blocks exposed while others may be reading
// the same string, so the byte is read and written atomically (relaxed: it orders nothing).
inline unsigned char KorStringState(const unsigned char* trailer) {
  return __atomic_load_n(trailer + 1, __ATOMIC_RELAXED);
}

// The text of `block`, which is not null.
inline char* KorStringText(KorString::StringAlloc* block) {
  unsigned char* bytes = reinterpret_cast<unsigned char*>(block);
  return reinterpret_cast<char*>(bytes + 1 + bytes[0]);
}

// True with the stored length in `length` when `block` is long and its length is known.
inline bool KorStringTrustedLength(KorString::StringAlloc* block, std::size_t& length) {
  std::uint32_t capacity;
  const unsigned char* trailer = KorStringTrailer(block, capacity);
  if (!trailer || KorStringState(trailer) != kKorLengthKnown) return false;
  std::uint32_t stored;
  std::memcpy(&stored, trailer + 2, sizeof stored);
  // Cheap guard: a stored length must still end at a terminator inside the capacity.
  if (stored >= capacity || KorStringText(block)[stored] != 0) return false;
  length = stored;
  return true;
}

// The text length of `block` (0 for none): the stored one when it can be trusted, else
// measured. Reads only, so several threads may read one string at once.
inline std::size_t KorStringLength(KorString::StringAlloc* block) {
  if (!block) return 0;
  std::size_t length;
  if (KorStringTrustedLength(block, length)) return length;
  return std::strlen(KorStringText(block));
}

// The text length of `block`, but at most `limit`: never reads more than `limit` bytes of
// a text it has to measure.
inline std::size_t KorStringLengthWithin(KorString::StringAlloc* block, std::size_t limit) {
  if (!block) return 0;
  std::size_t length;
  if (KorStringTrustedLength(block, length)) return length < limit ? length : limit;
  const char* text = KorStringText(block);
  const void* end = std::memchr(text, 0, limit);
  return end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : limit;
}

// Appends `count` characters at `text` in place when `block` is long, its length is known
// and the characters fit; false (nothing done) otherwise. `text` may lie in the block.
inline bool KorStringAppendInPlace(KorString::StringAlloc* block, const char* text,
                                   std::size_t count) {
  std::uint32_t capacity;
  unsigned char* trailer = KorStringTrailer(block, capacity);
  if (!trailer || KorStringState(trailer) != kKorLengthKnown) return false;
  std::uint32_t length;
  std::memcpy(&length, trailer + 2, sizeof length);
  char* data = KorStringText(block);
  if (length >= capacity || data[length] != 0 || count >= capacity - length) return false;
  std::memmove(data + length, text, count);
  data[length + count] = 0;
  length += static_cast<std::uint32_t>(count);
  std::memcpy(trailer + 2, &length, sizeof length);
  return true;
}

// The texts that AppendText measures and copies in place: fewer characters than this.
const std::size_t kKorShortText = 32;

// True with the length of the zero-terminated `text` in `length` when it is below
// kKorShortText and each word read to find its terminator lies in one page; false otherwise
// (a longer text, or one whose terminator lies past a page end that a word would cross), and
// then the caller measures the text another way (strlen). Eight bytes a step: the route for
// every processor.
KOR_READS_PAST_TERMINATOR inline bool KorShortTextLengthByWords(const char* text,
                                                                std::size_t& length) {
  for (std::size_t at = 0; at < kKorShortText; at += 8) {
    if (!KorBytesInPage(text + at, 8)) return false;
    const std::uint64_t mark = KorZeroByteMark(KorTextWord(text + at));
    if (mark) {
      length = at + static_cast<std::size_t>(KorTrailingZeros64(mark) >> 3);
      return true;
    }
  }
  return false;
}

#if defined(__SSE2__)
// The same as KorShortTextLengthByWords, sixteen bytes a step in one vector compare.
KOR_READS_PAST_TERMINATOR inline bool KorShortTextLengthByVectors(const char* text,
                                                                  std::size_t& length) {
  for (std::size_t at = 0; at < kKorShortText; at += 16) {
    if (!KorBytesInPage(text + at, 16)) return false;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const unsigned zeros =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
    if (zeros) {
      length = at + static_cast<std::size_t>(__builtin_ctz(zeros));
      return true;
    }
  }
  return false;
}
#endif

// KorShortTextLengthByWords or, where the processor surely has them, by vectors.
inline bool KorShortTextLength(const char* text, std::size_t& length) {
#if defined(__SSE2__)
  return KorShortTextLengthByVectors(text, length);
#else
  return KorShortTextLengthByWords(text, length);
#endif
}

// Copies `count` bytes, 1 to kKorShortText, from `from` to `to`: two moves of the widest size
// that fits, the second ending at the last byte, so that the copy needs no loop and no call
// and writes no byte outside the `count`. Both moves read before either writes, so the two
// ranges may overlap.
inline void KorCopyShort(char* to, const char* from, std::size_t count) {
  struct Bytes16 {
    unsigned char b[16];
  } head16, tail16;
  std::uint64_t head8, tail8;
  std::uint32_t head4, tail4;
  std::uint16_t head2, tail2;
  if (count >= 8) {
    if (count >= 16) {
      std::memcpy(&head16, from, 16);
      std::memcpy(&tail16, from + count - 16, 16);
      std::memcpy(to, &head16, 16);
      std::memcpy(to + count - 16, &tail16, 16);
    } else {
      std::memcpy(&head8, from, 8);
      std::memcpy(&tail8, from + count - 8, 8);
      std::memcpy(to, &head8, 8);
      std::memcpy(to + count - 8, &tail8, 8);
    }
  } else if (count >= 4) {
    std::memcpy(&head4, from, 4);
    std::memcpy(&tail4, from + count - 4, 4);
    std::memcpy(to, &head4, 4);
    std::memcpy(to + count - 4, &tail4, 4);
  } else if (count >= 2) {
    std::memcpy(&head2, from, 2);
    std::memcpy(&tail2, from + count - 2, 2);
    std::memcpy(to, &head2, 2);
    std::memcpy(to + count - 2, &tail2, 2);
  } else {
    *to = *from;
  }
}

// Appends the zero-terminated `text` in place when `block` is long, its length is known, and
// `text` has fewer than kKorShortText characters and fits; false (the block untouched)
// otherwise. The text is measured a word or vector at a time and copied with its terminator
// after it has been read whole, so `text` may lie in the block. Nothing here calls out, so an
// append that fits costs no call and no saved registers. Other texts take the general path,
// which measures them with strlen and copies them with memcpy.
inline bool KorStringAppendTextInPlace(KorString::StringAlloc* block, const char* text) {
  std::uint32_t capacity;
  unsigned char* trailer = KorStringTrailer(block, capacity);
  if (!trailer || KorStringState(trailer) != kKorLengthKnown) return false;
  std::uint32_t length;
  std::memcpy(&length, trailer + 2, sizeof length);
  char* data = KorStringText(block);
  std::size_t count;
  // The room is checked first, so that a length past the capacity is never used to read.
  if (!KorShortTextLength(text, count) || static_cast<std::uint64_t>(length) + count >= capacity ||
      data[length] != 0)
    return false;
  KorCopyShort(data + length, text, count + 1);
  length += static_cast<std::uint32_t>(count);
  std::memcpy(trailer + 2, &length, sizeof length);
  return true;
}

// Records `length` as the text length of `block` after an edit; nothing for a short block
// or an exposed one.
inline void KorStringStoreLength(KorString::StringAlloc* block, std::size_t length) {
  std::uint32_t capacity;
  unsigned char* trailer = KorStringTrailer(block, capacity);
  if (!trailer || KorStringState(trailer) == kKorLengthExposed) return;
  const std::uint32_t stored = static_cast<std::uint32_t>(length);
  std::memcpy(trailer + 2, &stored, sizeof stored);
  trailer[1] = kKorLengthKnown;
}

// After a write whose length is not known (bytes from a device or a window): the next edit
// measures the text.
inline void KorStringForgetLength(KorString::StringAlloc* block) {
  std::uint32_t capacity;
  unsigned char* trailer = KorStringTrailer(block, capacity);
  if (trailer && KorStringState(trailer) != kKorLengthExposed) trailer[1] = kKorLengthUnknown;
}

// Marks `block` exposed for good: its text has been handed out writable.
inline void KorStringExpose(KorString::StringAlloc* block) {
  std::uint32_t capacity;
  unsigned char* trailer = KorStringTrailer(block, capacity);
  if (trailer && KorStringState(trailer) != kKorLengthExposed)
    __atomic_store_n(trailer + 1, kKorLengthExposed, __ATOMIC_RELAXED);
}

#endif
