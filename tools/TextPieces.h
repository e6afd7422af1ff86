// TextPieces.h - a long output text made in a reused buffer and handed on in pieces.
#ifndef KORUTIL_TOOLS_TEXTPIECES_H
#define KORUTIL_TOOLS_TEXTPIECES_H

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

// Receives a text piece by piece, in order; false refuses the piece and stops the text.
using TextSink = std::function<bool(const char* data, std::size_t size)>;

// The text goes into `out` through a cursor, `out` kept larger than the text so that most
// writes need no check. With a sink, `out` holds only the piece in making, handed on once it
// reaches kPiece bytes, so that a text of any length is never held whole (its fresh pages
// would cost more than making it); without one, `out` receives the whole text.
class TextPieces {
public:
  TextPieces(std::string& out, const TextSink* sink);

  static const std::size_t kPiece = std::size_t(1) << 16;

  // Without a sink, cuts `out` to the text written. With one, hands the piece on and starts
  // the next in the same bytes (`out` is then only the work space, of no set length). False
  // once the sink has refused a piece.
  bool Flush();
  // Hands the piece on when it is full: call between items, where a piece may end. False
  // once the sink has refused a piece, so that a writer can stop early.
  bool Boundary() {
    if (m_sink && m_used >= kPiece) Flush();
    return !m_refused;
  }

  // Room for `length` more bytes at the cursor; Advance then counts those written.
  char* Room(std::size_t length) {
    if (m_used + length > m_out.size()) Grow(length);
    return &m_out[m_used];
  }
  void Advance(std::size_t length) { m_used += length; }

  void Put(char c) { *Room(1) = c, ++m_used; }
  void Raw(const char* text, std::size_t length) {
    std::memcpy(Room(length), text, length);
    m_used += length;
  }
  void Raw(const char* text) { Raw(text, std::strlen(text)); }
  void Raw(const std::string& text) { Raw(text.data(), text.size()); }
  // `count` spaces written at `at` in 8-byte stores, which may write up to 7 more spaces
  // past them (room for those is the caller's); returns the cursor past the `count`.
  static char* Spaces(char* at, std::size_t count) {
    for (std::size_t k = 0; k < count; k += 8) std::memcpy(at + k, "        ", 8);
    return at + count;
  }
  // `count` spaces.
  void Spaces(std::size_t count) {
    std::memset(Room(count), ' ', count);
    m_used += count;
  }

private:
  static const std::size_t kRoom = 4096;  // kept free past a piece

  void Grow(std::size_t length);

  std::string& m_out;
  std::size_t m_used = 0;  // bytes of `out` written
  const TextSink* m_sink;
  bool m_refused = false;
};

#endif
