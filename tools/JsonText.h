// JsonText.h - JSON text written as it is made, without building a document first.
#ifndef KORUTIL_TOOLS_JSONTEXT_H
#define KORUTIL_TOOLS_JSONTEXT_H

#include "tools/TextPieces.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Laid out in the usual pretty form of JSON writers: two spaces a level, "key": value, an
// empty array or object as [] or {}. Pieces end only between members and elements.
class JsonText : public TextPieces {
public:
  JsonText(std::string& out, const TextSink* sink) : TextPieces(out, sink) {}

  void Open(char bracket) {
    Put(bracket);
    m_first.push_back(1);
  }
  void Close(char bracket) {
    const bool empty = m_first.back() != 0;
    m_first.pop_back();
    if (!empty) NewLine();
    Put(bracket);
  }
  // Starts the next member of an object: "key": (the value follows). Keys need no escapes.
  // Inline, so that a literal key's length is known where it is written.
  void Key(const char* key) {
    const std::size_t length = std::strlen(key);
    char* at = Next(length + 4);
    *at++ = '"';
    std::memcpy(at, key, length);
    std::memcpy(at + length, "\": ", 3);
    Advance(length + 4);
  }
  // Starts the next element of an array.
  void Item() { Next(0); }

  // A string value from UTF-8 bytes, escaped as JSON requires.
  void String(const char* utf8, std::size_t length);
  void String(const std::string& utf8) { String(utf8.data(), utf8.size()); }
  void Number(std::int64_t value);

private:
  // Writes and counts the separator, line end and indent before the next member or element,
  // with room for `more` bytes after them, which the caller writes at the cursor returned
  // and counts with Advance.
  char* Next(std::size_t more) {
    Boundary();
    const std::size_t depth = 2 * m_first.size();
    char* const start = Room(depth + more + 10);
    char* at = start;
    if (!m_first.back()) *at++ = ',';
    m_first.back() = 0;
    *at++ = '\n';
    at = Spaces(at, depth);
    Advance(static_cast<std::size_t>(at - start));
    return at;
  }
  void NewLine() {
    const std::size_t depth = 2 * m_first.size();
    char* const at = Room(depth + 9);
    at[0] = '\n';
    Spaces(at + 1, depth);
    Advance(depth + 1);
  }

  std::vector<char> m_first;  // per open level: nothing written into it yet
};

#endif
