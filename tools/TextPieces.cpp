// TextPieces.cpp - a long output text made in a reused buffer and handed on in pieces.
#include "tools/TextPieces.h"

#include <algorithm>

TextPieces::TextPieces(std::string& out, const TextSink* sink) : m_out(out), m_sink(sink) {
  m_used = m_out.size();
  m_out.resize(m_used + kPiece + kRoom);
}

bool TextPieces::Flush() {
  if (!m_sink) {
    m_out.resize(m_used);
    return true;
  }
  // The buffer keeps its size: the next piece is written over this one, so no byte of it
  // is cleared or moved between pieces.
  if (!m_refused && m_used > 0) m_refused = !(*m_sink)(m_out.data(), m_used);
  m_used = 0;
  return !m_refused;
}

void TextPieces::Grow(std::size_t length) {
  m_out.resize(std::max(2 * m_out.size(), m_used + length));
}
