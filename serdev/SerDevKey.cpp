// SerDevKey.cpp - the key table of the scrambling, the block operations over it and the
// record-end search over plain or scrambled data.
//
// The block operations combine data with a run of 512 key bytes laid out in position
// order, so that a transfer is a plain XOR of two byte arrays that the compiler vectorises,
// not a table lookup and an index computation per byte (the benchmark pairs
// "PutBlock+GetBlock encoded 1 MiB / 64 KiB / 100 B" hold it to memcpy's speed).
#include "serdev/SerDevKey.h"

#include "platform/PlatformCpu.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Fixed for all time; see SerDevKey.h. Generated once from SHA-256 output with the zero
// bytes dropped.
constexpr unsigned char g_korSerDevKey[256] = {
    0x48, 0xFC, 0xE0, 0xB7, 0x88, 0x32, 0x3D, 0x57, 0xF0, 0x4A, 0x4E, 0x95, 0xAB, 0xFF, 0x46, 0xBC,
    0x31, 0xDA, 0x44, 0x0B, 0x0A, 0xB4, 0x10, 0x2D, 0x57, 0x44, 0x0C, 0x3D, 0x99, 0x5A, 0xC0, 0xE4,
    0x1D, 0x78, 0xC9, 0x0C, 0x26, 0xBE, 0x55, 0xBA, 0x34, 0xF8, 0x64, 0x5D, 0x6C, 0xAE, 0x37, 0xD9,
    0xDA, 0x52, 0xC4, 0x6B, 0xC9, 0xDB, 0x12, 0xE9, 0xFE, 0xEC, 0xF9, 0x0B, 0x17, 0xFC, 0x8A, 0xA1,
    0x37, 0x83, 0x9A, 0x7C, 0x1B, 0x4D, 0xB0, 0xA3, 0x5E, 0xF8, 0x34, 0x32, 0xAE, 0xCC, 0x2B, 0x5B,
    0x71, 0x9A, 0x3E, 0x02, 0x61, 0x31, 0x09, 0x89, 0xC2, 0x8E, 0x11, 0xE3, 0x78, 0x7E, 0xCA, 0x63,
    0x99, 0xE6, 0x85, 0xD8, 0xB1, 0xE1, 0xE4, 0x59, 0x32, 0xB9, 0x51, 0x3B, 0x56, 0x3C, 0x7C, 0x31,
    0x37, 0x22, 0x4C, 0x30, 0xED, 0x88, 0xF6, 0x70, 0x0E, 0xD7, 0x51, 0xE9, 0xA8, 0xC7, 0xA2, 0x5C,
    0x52, 0x6D, 0x61, 0x30, 0x22, 0xE7, 0x9F, 0xE8, 0x8F, 0x87, 0x96, 0x57, 0x5C, 0xAE, 0xCB, 0xB5,
    0xA5, 0x86, 0x21, 0xA0, 0x61, 0x8A, 0x4B, 0xF7, 0xDF, 0x2A, 0x3B, 0xBC, 0xFB, 0x17, 0xB7, 0xAF,
    0x3C, 0x7C, 0xC7, 0x5D, 0x16, 0x4D, 0x96, 0xEB, 0xEC, 0x0C, 0x81, 0xBB, 0xAE, 0xE2, 0xE4, 0x9E,
    0xBC, 0x6B, 0x8B, 0x44, 0xCC, 0xA7, 0x3D, 0xE8, 0xE4, 0x09, 0xB5, 0xDD, 0xA8, 0xBF, 0x8B, 0xFB,
    0x74, 0x78, 0xCC, 0xBF, 0x1D, 0xD9, 0xFB, 0x96, 0xAF, 0xA9, 0x5C, 0xAE, 0x0E, 0x2B, 0xD5, 0xCC,
    0xAF, 0x94, 0xB7, 0xD6, 0x44, 0x16, 0xCF, 0x36, 0xC6, 0xA1, 0x5F, 0x37, 0xE4, 0xFE, 0xB7, 0xBD,
    0x5D, 0xF5, 0x79, 0xF9, 0xB8, 0x58, 0xC3, 0x32, 0xD0, 0x49, 0xB8, 0xA9, 0xBA, 0x60, 0x34, 0x2E,
    0xF7, 0xB1, 0x18, 0xEE, 0xA4, 0x99, 0x07, 0x42, 0x6B, 0x2B, 0x23, 0x33, 0x5F, 0xFE, 0x80, 0xD7,
};

namespace {

typedef unsigned char Byte;

// kRun[j] is the key byte of every position p with p % 256 == j % 256, for j from 0 to 511:
// a block starting at position p combines with kRun[p % 256 ...] for up to 256 bytes, and
// the next 256 bytes start at the same offset again.
struct KeyRun {
  Byte bytes[512];
  constexpr KeyRun() : bytes() {
    for (int j = 0; j < 512; ++j) bytes[j] = g_korSerDevKey[255 - (j & 0xFF)];
  }
};

alignas(64) constexpr KeyRun kRun;

// The stored forms of CR and of LF at every position: run[j] = byte ^ kRun[j].
struct StoredRun {
  Byte bytes[512];
  constexpr StoredRun(Byte plain) : bytes() {
    for (int j = 0; j < 512; ++j) bytes[j] = static_cast<Byte>(plain ^ kRun.bytes[j]);
  }
};

alignas(64) constexpr StoredRun kStoredCr('\r');
alignas(64) constexpr StoredRun kStoredLf('\n');

// The kernels below take restrict-qualified pointers and loops of fixed length: only then
// does the compiler at -O2 (which refuses run-time overlap checks and scalar remainder
// loops) turn them into whole-vector XORs. They work in machine words moved with memcpy
// (any alignment will do), so that a target without vector registers still combines a
// word at a time rather than a byte.
typedef std::uintptr_t Word;

template <typename Unit>
inline Unit Load(const Byte* p) {
  Unit u;
  std::memcpy(&u, p, sizeof u);
  return u;
}

template <typename Unit>
inline void Store(Byte* p, Unit u) {
  std::memcpy(p, &u, sizeof u);
}

// out[i] = in[i] ^ key[i] for i < N (a multiple of the word size).
template <int N>
inline void XorBlock(Byte* __restrict out, const Byte* __restrict in, const Byte* __restrict key) {
  for (int i = 0; i < N; i += static_cast<int>(sizeof(Word)))
    Store(out + i, Load<Word>(in + i) ^ Load<Word>(key + i));
}

template <int N>
inline void XorBlockInPlace(Byte* __restrict data, const Byte* __restrict key) {
  for (int i = 0; i < N; i += static_cast<int>(sizeof(Word)))
    Store(data + i, Load<Word>(data + i) ^ Load<Word>(key + i));
}

// Sixteen bytes combined as one vector. The loops over these blocks must not be vectorised
// again: at -O3 the compiler would otherwise vectorise across blocks, which is slower for
// short transfers (the "PutBlock+GetBlock encoded 100 B" benchmark pair shows it). Without
// vector types, a word at a time. In and out may be the same.
#if defined(__GNUC__)
typedef Byte Vec16 __attribute__((vector_size(16)));

inline void Xor16(Byte* out, const Byte* in, const Byte* key) {
  Vec16 a, k;
  std::memcpy(&a, in, sizeof a);
  std::memcpy(&k, key, sizeof k);
  a ^= k;
  std::memcpy(out, &a, sizeof a);
}
#else
inline void Xor16(Byte* out, const Byte* in, const Byte* key) {
  for (int i = 0; i < 16; i += static_cast<int>(sizeof(Word)))
    Store(out + i, Load<Word>(in + i) ^ Load<Word>(key + i));
}
#endif

// sizeof(Unit) bytes combined as one word.
template <typename Unit>
inline void XorUnit(Byte* out, const Byte* in, const Byte* key) {
  Store(out, static_cast<Unit>(Load<Unit>(in) ^ Load<Unit>(key)));
}

// The kernels are written once as bodies that every entry point below compiles for its
// own instruction set.
#if defined(__GNUC__)
#define KOR_SERDEV_BODY inline __attribute__((always_inline))
#else
#define KOR_SERDEV_BODY inline
#endif

// The last `count` (< 16) bytes, in pieces of 8, 4, 2 and 1 that do not overlap, so that a
// read of the same range soon after (a GetBlock right after a PutBlock) can take every
// piece from the pending stores instead of waiting for them. In and out may be the same.
inline void XorTail(Byte* out, const Byte* in, const Byte* key, std::size_t count) {
  if (count & 8) {
    XorUnit<uint64_t>(out, in, key);
    out += 8, in += 8, key += 8;
  }
  if (count & 4) {
    XorUnit<uint32_t>(out, in, key);
    out += 4, in += 4, key += 4;
  }
  if (count & 2) {
    XorUnit<uint16_t>(out, in, key);
    out += 2, in += 2, key += 2;
  }
  if (count & 1) *out = static_cast<Byte>(*in ^ *key);
}

// The scrambled copy of `count` bytes whose first lies at a position with low byte `low`;
// `out` and `in` must not overlap. Since out[i] depends on in[i] alone, a long block may
// start with one window at `out` and go on from the next `Align` boundary of `out`, doing
// a few bytes twice, so that no store straddles two cache lines.
template <std::size_t Align>
KOR_SERDEV_BODY void XorCopyBody(Byte* __restrict out, const Byte* __restrict in, std::size_t count,
                                 unsigned low) {
  if (count >= 256 + Align) {
    const std::size_t head =
        (Align - (reinterpret_cast<std::uintptr_t>(out) & (Align - 1))) & (Align - 1);
    if (head) {
      XorBlock<Align>(out, in, kRun.bytes + low);
      out += head;
      in += head;
      count -= head;
      low = (low + static_cast<unsigned>(head)) & 0xFF;
    }
  }
  const Byte* key = kRun.bytes + low;
  while (count >= 256) {
    XorBlock<256>(out, in, key);
    out += 256;
    in += 256;
    count -= 256;
  }
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) Xor16(out + i, in + i, key + i);
  XorTail(out + i, in + i, key + i, count - i);
}

// The same over one range in place; every byte is combined exactly once.
KOR_SERDEV_BODY void XorInPlaceBody(Byte* data, std::size_t count, unsigned low) {
  const Byte* key = kRun.bytes + low;
  while (count >= 256) {
    XorBlockInPlace<256>(data, key);
    data += 256;
    count -= 256;
  }
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) Xor16(data + i, data + i, key + i);
  XorTail(data + i, data + i, key + i, count - i);
}

// The shipped flags target the oldest processors of the family (16-byte vectors on
// x86-64). Long transfers take 32-byte vectors where the processor has them, chosen when
// the program runs: short ones are done before the choice would pay for itself.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KOR_SERDEV_WIDE 1
const std::size_t kWideFrom = 512;

__attribute__((target("avx2"))) void XorCopyWide(Byte* __restrict out, const Byte* __restrict in,
                                                 std::size_t count, unsigned low) {
  XorCopyBody<32>(out, in, count, low);
}

__attribute__((target("avx2"))) void XorInPlaceWide(Byte* data, std::size_t count, unsigned low) {
  XorInPlaceBody(data, count, low);
}

bool HasWide() { return KorCpuHasAvx2(); }
#endif

// Inlined into their callers, so that a short transfer takes one call from the device to
// the kernel and no further frame.
KOR_SERDEV_BODY void XorCopy(Byte* __restrict out, const Byte* __restrict in, std::size_t count,
                             unsigned low) {
#ifdef KOR_SERDEV_WIDE
  if (count >= kWideFrom && HasWide()) return XorCopyWide(out, in, count, low);
#endif
  XorCopyBody<16>(out, in, count, low);
}

KOR_SERDEV_BODY void XorInPlace(Byte* data, std::size_t count, unsigned low) {
#ifdef KOR_SERDEV_WIDE
  if (count >= kWideFrom && HasWide()) return XorInPlaceWide(data, count, low);
#endif
  XorInPlaceBody(data, count, low);
}

bool Overlap(const char* a, const char* b, std::size_t count) {
  const std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a);
  const std::uintptr_t y = reinterpret_cast<std::uintptr_t>(b);
  return x < y ? y - x < count : x - y < count;
}

}  // namespace

// The caller promises that the ranges do not overlap unless they are the same; the same
// range takes the in-place path, since the copy kernel may not alias.
void KorSerDevScrambleCopy(char* target, const char* source, std::size_t count, uint32_t position) {
  if (target == source)
    XorInPlace(reinterpret_cast<Byte*>(target), count, position & 0xFF);
  else
    XorCopy(reinterpret_cast<Byte*>(target), reinterpret_cast<const Byte*>(source), count,
            position & 0xFF);
}

void KorSerDevScramble(char* data, std::size_t count, uint32_t position) {
  XorInPlace(reinterpret_cast<Byte*>(data), count, position & 0xFF);
}

void KorSerDevCopy(char* target, const char* source, std::size_t count, uint32_t position,
                   int encoding) {
  if (count == 0) return;
  if (!encoding) {
    std::memmove(target, source, count);
    return;
  }
  Byte* out = reinterpret_cast<Byte*>(target);
  if (target == source) {
    XorInPlace(out, count, position & 0xFF);
  } else if (Overlap(target, source, count)) {
    // Partly overlapping ranges, in either order: move as if through a buffer, then
    // scramble in place.
    std::memmove(target, source, count);
    XorInPlace(out, count, position & 0xFF);
  } else {
    XorCopy(out, reinterpret_cast<const Byte*>(source), count, position & 0xFF);
  }
}

int32_t KorSerDevFindRecordEndPortable(const char* data, int32_t from, int32_t defined,
                                       int encoding) {
  if (!encoding) {
    for (int32_t q = from; q < defined - 1;) {
      const void* cr = std::memchr(data + q, '\r', static_cast<std::size_t>(defined - 1 - q));
      if (!cr) break;
      q = static_cast<int32_t>(static_cast<const char*>(cr) - data);
      if (data[q + 1] == '\n') return q;
      ++q;
    }
    return defined;
  }
  // Windows of the data are unscrambled aside and searched there. They start small, since
  // most records are short, and grow for long ones.
  const int32_t kLargest = 1024;
  char plain[kLargest + 1];
  int32_t window = 64;
  for (int32_t q = from; q < defined - 1;) {
    // CRs at q .. q + n - 1 are candidates; the byte after the last one comes along.
    const int32_t n = defined - 1 - q < window ? defined - 1 - q : window;
    XorCopy(reinterpret_cast<Byte*>(plain), reinterpret_cast<const Byte*>(data) + q,
            static_cast<std::size_t>(n) + 1, static_cast<unsigned>(q) & 0xFF);
    for (int32_t i = 0; i < n;) {
      const void* cr = std::memchr(plain + i, '\r', static_cast<std::size_t>(n - i));
      if (!cr) break;
      i = static_cast<int32_t>(static_cast<const char*>(cr) - plain);
      if (plain[i + 1] == '\n') return q + i;
      ++i;
    }
    q += n;
    if (window < kLargest) window *= 2;
  }
  return defined;
}

int32_t KorSerDevFindRecordEnd(const char* data, int32_t from, int32_t defined, int encoding) {
#if defined(__SSE2__)
  // Sixteen candidate positions q .. q + 15 at a time, from the bytes q .. q + 16: a CR
  // compare and an LF compare one byte further on, ANDed. With encoding on the data are
  // compared with the stored forms of CR and LF at their positions instead of being
  // unscrambled.
  const Byte* d = reinterpret_cast<const Byte*>(data);
  const __m128i plainCr = _mm_set1_epi8('\r'), plainLf = _mm_set1_epi8('\n');
  int32_t q = from;
  for (; static_cast<int64_t>(q) + 17 <= defined; q += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + q));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + q + 1));
    __m128i cr = plainCr, lf = plainLf;
    if (encoding) {
      const unsigned low = static_cast<unsigned>(q) & 0xFF;
      cr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kStoredCr.bytes + low));
      lf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kStoredLf.bytes + low + 1));
    }
    const int mask = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(b, lf)));
    if (mask) return q + __builtin_ctz(static_cast<unsigned>(mask));
  }
  return KorSerDevFindRecordEndPortable(data, q, defined, encoding);
#else
  return KorSerDevFindRecordEndPortable(data, from, defined, encoding);
#endif
}
