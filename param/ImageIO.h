// ImageIO.h - the field reader behind every binary image of the library, and the text and
// word helpers its writers (ParamImage.h, DeviceImage.h) share.
//
// Images are packed fields in the machine's byte order; with the swap flag set, every
// multi-byte field is reversed as one unit on its way in or out (what KorUtilSwap does).
// Texts are their bytes and a zero byte, never reversed. The fixed-width fields are inline:
// they are the inner loop of every save and load, so each is one copy and, under swap, one
// byte reversal.
#ifndef KORUTIL_PARAM_IMAGEIO_H
#define KORUTIL_PARAM_IMAGEIO_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "number/ByteReverse.h"

namespace korimage {

inline std::uint16_t Reverse(std::uint16_t v) { return KorByteReverse(v); }
inline std::uint32_t Reverse(std::uint32_t v) { return KorByteReverse(v); }
inline std::uint64_t Reverse(std::uint64_t v) { return KorByteReverse(v); }
inline void ReverseBytes(unsigned char* bytes, unsigned width) { KorReverseBytes(bytes, width); }

// Texts of images are mostly short: their first bytes are looked at here, in line, and only
// a longer text is handed to the C library.
const std::size_t kShortText = 16;

// The length of `text`, which is not null.
inline std::size_t TextLength(const char* text) {
  for (std::size_t i = 0; i < kShortText; ++i)
    if (!text[i]) return i;
  return kShortText + std::strlen(text + kShortText);
}
// The length of `text`, 0 for null.
inline std::size_t TextLengthOrZero(const char* text) { return text ? TextLength(text) : 0; }

// Marks the zero bytes of a little-endian word: the lowest set bit lies in the first zero
// byte (bits above it may be false marks, which the callers never look at).
inline std::uint64_t ZeroBytes(std::uint64_t v) {
  return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
}

// The length of a text kept in an object's room of `Capacity` bytes (9 to 16), found with
// two word loads instead of a byte loop. A room whose bytes hold no zero (written over
// through a getter) is measured as any other text.
template <std::size_t Capacity>
inline std::size_t RoomTextLength(const char* room) {
  static_assert(Capacity > 8 && Capacity <= 16, "room of 9 to 16 bytes");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::uint64_t low;
  std::memcpy(&low, room, 8);
  if (const std::uint64_t z = ZeroBytes(low))
    return static_cast<std::size_t>(__builtin_ctzll(z)) >> 3;
  std::uint64_t high = 0;
  std::memcpy(&high, room + 8, Capacity - 8);
  // Bytes past the room are loaded as zero: only marks inside it count.
  const std::uint64_t inside = Capacity == 16 ? ~0ull : (1ull << (8 * (Capacity - 8))) - 1;
  if (const std::uint64_t z = ZeroBytes(high) & inside)
    return 8 + (static_cast<std::size_t>(__builtin_ctzll(z)) >> 3);
#endif
  return TextLength(room);
}

// The length of the text of a slot that may point into its room; 0 for null.
template <std::size_t Capacity>
inline std::size_t SlotTextLength(const char* text, const char* room) {
  return text == room ? RoomTextLength<Capacity>(room) : TextLengthOrZero(text);
}

// Copies `n` bytes (1 to 16) with at most two overlapping moves of one width.
inline void CopyShort(unsigned char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else {
    const unsigned char a = from[0], b = from[n >> 1], c = from[n - 1];
    to[0] = a;
    to[n >> 1] = b;
    to[n - 1] = c;
  }
}

// The unsigned integer of a field width, for moving fields as whole words.
template <unsigned W>
struct Word;
template <>
struct Word<2> {
  typedef std::uint16_t Type;
};
template <>
struct Word<4> {
  typedef std::uint32_t Type;
};
template <>
struct Word<8> {
  typedef std::uint64_t Type;
};

}  // namespace korimage

// Reads fields from a cursor. A trusted reader has no end and never fails; a checked reader
// knows how many bytes remain and fails, once and for good, at the first field that does not
// fit, at a text without its zero byte, at a count that cannot fit, or past the nesting
// limit. After a failure every read fails and leaves its output untouched.
class KorImageReader {
public:
  // Deepest nesting of images (descriptors inside device tables inside descriptors, ...)
  // that a checked reader accepts. Device tables and descriptors each count one level, so
  // this admits 32 levels of device tables, each with its level of descriptors.
  static const int kMaxDepth = 64;

  KorImageReader(unsigned char* cursor, int swap)  // trusted
      : m_cursor(cursor),
        m_end(0),
        m_swap(swap != 0),
        m_checked(false),
        m_failed(false),
        m_depth(0) {}
  KorImageReader(unsigned char* cursor, unsigned long length, int swap)  // checked
      : m_cursor(cursor),
        m_end(cursor ? cursor + length : cursor),
        m_swap(swap != 0),
        m_checked(true),
        m_failed(cursor == 0),
        m_depth(0) {}

  bool Checked() const { return m_checked; }
  bool Failed() const { return m_failed; }
  void Fail() { m_failed = true; }
  unsigned char* Cursor() const { return m_cursor; }
  // Bytes left before the end; a trusted reader reports the largest number.
  unsigned long Remaining() const {
    if (!m_checked) return ~0ul;
    if (m_failed) return 0;
    return static_cast<unsigned long>(m_end - m_cursor);
  }

  // Copies `width` bytes to `out`, reversed when swapping.
  bool GetField(void* out, unsigned width) {
    switch (width) {
      case 0:
        return Need(0);
      case 2:
        return Get<2>(out);
      case 4:
        return Get<4>(out);
      case 8:
        return Get<8>(out);
      default:
        if (!Need(width)) return false;
        std::memcpy(out, m_cursor, width);
        if (m_swap && width > 1) korimage::ReverseBytes(static_cast<unsigned char*>(out), width);
        m_cursor += width;
        return true;
    }
  }
  bool GetI32(std::int32_t& value) { return Get<4>(&value); }
  bool GetU32(std::uint32_t& value) { return Get<4>(&value); }
  bool GetF32(float& value) { return Get<4>(&value); }
  bool GetF64(double& value) { return Get<8>(&value); }
  // The next 4-byte signed field without moving the cursor.
  bool PeekI32(std::int32_t& value) {
    if (!Need(4)) return false;
    std::uint32_t v;
    std::memcpy(&v, m_cursor, 4);
    if (m_swap) v = korimage::Reverse(v);
    std::memcpy(&value, &v, 4);
    return true;
  }
  // A text inside the image: `text` points at it, `length` is its length, and the cursor
  // moves past its zero byte. In line: a catalogue load reads dozens of texts per device.
  bool GetText(const char*& text, std::size_t& length) {
    if (m_failed) return false;
    const char* start = reinterpret_cast<const char*>(m_cursor);
    if (m_checked) {
      if (!BoundedTextLength(m_cursor, static_cast<std::size_t>(m_end - m_cursor), length)) {
        m_failed = true;
        return false;
      }
    } else {
      length = korimage::TextLength(start);
    }
    text = start;
    m_cursor += length + 1;
    return true;
  }
  bool GetText(const char*& text) {
    std::size_t length;
    return GetText(text, length);
  }
  // Whether `count` items of at least `minBytes` bytes each can still follow.
  bool CanHold(std::uint32_t count, unsigned long minBytes) {
    if (m_failed) return false;
    if (m_checked && minBytes && count > Remaining() / minBytes) {
      m_failed = true;
      return false;
    }
    return true;
  }

  // Nesting: Enter before reading a nested image, Leave after it. A checked reader fails
  // when the depth passes kMaxDepth.
  bool Enter() {
    if (m_failed) return false;
    if (m_checked && m_depth >= kMaxDepth) {
      m_failed = true;
      return false;
    }
    ++m_depth;
    return true;
  }
  void Leave() { --m_depth; }

  // Limits a checked reader to the next `length` bytes (an image that states its own size).
  // Returns the previous end for Restore; fails when fewer bytes remain.
  unsigned char* Limit(unsigned long length) {
    unsigned char* previous = m_end;
    if (m_checked && Need(length)) m_end = m_cursor + length;
    return previous;
  }
  void Restore(unsigned char* end) {
    if (m_checked) m_end = end;
  }

private:
  // The length of the text at `bytes`, of which `left` bytes may be read: false when none of
  // them is zero. Texts of images are mostly short, so the first two words are looked at in
  // line; only a longer text is handed to memchr.
  static bool BoundedTextLength(const unsigned char* bytes, std::size_t left, std::size_t& length) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (std::size_t at = 0; at < 16 && left - at >= 8; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      if (const std::uint64_t zero = korimage::ZeroBytes(word)) {
        length = at + (static_cast<std::size_t>(__builtin_ctzll(zero)) >> 3);
        return true;
      }
    }
#endif
    const void* zero = std::memchr(bytes, 0, left);
    if (!zero) return false;
    length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - bytes);
    return true;
  }

  bool Need(unsigned long bytes) {
    if (m_failed) return false;
    if (m_checked && static_cast<unsigned long>(m_end - m_cursor) < bytes) {
      m_failed = true;
      return false;
    }
    return true;
  }

  template <unsigned W>
  bool Get(void* out) {
    if (!Need(W)) return false;
    typename korimage::Word<W>::Type v;
    std::memcpy(&v, m_cursor, W);
    if (m_swap) v = korimage::Reverse(v);
    std::memcpy(out, &v, W);
    m_cursor += W;
    return true;
  }

  unsigned char* m_cursor;
  unsigned char* m_end;  // checked readers only
  bool m_swap;
  bool m_checked;
  bool m_failed;
  int m_depth;
};

#endif
