// ImageIO.cpp - the parts of the image reader that are not inline.
#include "param/ImageIO.h"

#include <cstdint>
#include <cstring>

namespace {

// The length of the text at `bytes`, of which `left` bytes may be read: false when none of
// them is zero. Texts of images are mostly short, so the first two words are looked at in
// line; only a longer text is handed to memchr.
bool BoundedTextLength(const unsigned char* bytes, std::size_t left, std::size_t& length) {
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

}  // namespace

bool KorImageReader::GetText(const char*& text, std::size_t& length) {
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
