// ImageIO.cpp - the field writer and reader of binary images.
#include "param/ImageIO.h"

#include <korutil/KorFrame.h>

#include <cstring>

void KorImageWriter::PutField(const void* data, unsigned width) {
  std::memcpy(m_cursor, data, width);
  if (width > 1) KorUtilSwap(m_swap, m_cursor, static_cast<int>(width));
  m_cursor += width;
}

void KorImageWriter::PutText(const char* text) {
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length) std::memcpy(m_cursor, text, length);
  m_cursor[length] = 0;
  m_cursor += length + 1;
}

unsigned long KorImageReader::Remaining() const {
  if (!m_checked) return ~0ul;
  if (m_failed) return 0;
  return static_cast<unsigned long>(m_end - m_cursor);
}

bool KorImageReader::Need(unsigned long bytes) {
  if (m_failed) return false;
  if (m_checked && static_cast<unsigned long>(m_end - m_cursor) < bytes) {
    m_failed = true;
    return false;
  }
  return true;
}

bool KorImageReader::GetField(void* out, unsigned width) {
  if (!Need(width)) return false;
  std::memcpy(out, m_cursor, width);
  if (width > 1) KorUtilSwap(m_swap, out, static_cast<int>(width));
  m_cursor += width;
  return true;
}

bool KorImageReader::PeekI32(std::int32_t& value) {
  if (!Need(4)) return false;
  std::memcpy(&value, m_cursor, 4);
  KorUtilSwap(m_swap, &value, 4);
  return true;
}

bool KorImageReader::GetText(const char*& text) {
  if (m_failed) return false;
  const char* start = reinterpret_cast<const char*>(m_cursor);
  std::size_t length;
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

bool KorImageReader::CanHold(std::uint32_t count, unsigned long minBytes) {
  if (m_failed) return false;
  if (m_checked && minBytes && count > Remaining() / minBytes) {
    m_failed = true;
    return false;
  }
  return true;
}

bool KorImageReader::Enter() {
  if (m_failed) return false;
  if (m_checked && m_depth >= kMaxDepth) {
    m_failed = true;
    return false;
  }
  ++m_depth;
  return true;
}

unsigned char* KorImageReader::Limit(unsigned long length) {
  unsigned char* previous = m_end;
  if (m_checked && Need(length)) m_end = m_cursor + length;
  return previous;
}
