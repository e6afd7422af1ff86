// ImageIO.cpp - the parts of the image writer and reader that are not inline.
#include "param/ImageIO.h"

#include <cstring>

bool KorImageReader::GetText(const char*& text, std::size_t& length) {
  if (m_failed) return false;
  const char* start = reinterpret_cast<const char*>(m_cursor);
  if (m_checked) {
    const void* zero = std::memchr(m_cursor, 0, static_cast<std::size_t>(m_end - m_cursor));
    if (!zero) {
      m_failed = true;
      return false;
    }
    length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - m_cursor);
  } else {
    length = std::strlen(start);
  }
  text = start;
  m_cursor += length + 1;
  return true;
}
