// TextPieces.cpp - a long output text made in a reused buffer and handed on in pieces.
#include "tools/TextPieces.h"

#include <algorithm>

TextPieces::TextPieces(std::string& out, const TextSink* sink) : m_out(out), m_sink(sink) {
  m_used = m_out.size();
  m_out.resize(m_used + kPiece + kRoom);
}

bool TextPieces::Flush() {
  m_out.resize(m_used);
  if (m_sink) {
    if (!m_refused && m_used > 0) m_refused = !(*m_sink)(m_out.data(), m_used);
    m_used = 0;
    m_out.resize(kPiece + kRoom);
  }
  return !m_refused;
}

void TextPieces::Grow(std::size_t length) {
  m_out.resize(std::max(2 * m_out.size(), m_used + length));
}
