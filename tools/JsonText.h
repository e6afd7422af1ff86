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
  void Key(const char* key);
  // Starts the next element of an array.
  void Item() { Next(); }

  // A string value from UTF-8 bytes, escaped as JSON requires.
  void String(const char* utf8, std::size_t length);
  void String(const std::string& utf8) { String(utf8.data(), utf8.size()); }
  void Number(std::int64_t value);

private:
  void NewLine() {
    const std::size_t length = 1 + 2 * m_first.size();
    char* at = Room(length);
    at[0] = '\n';
    std::memset(at + 1, ' ', length - 1);
    Advance(length);
  }
  void Next() {
    Boundary();
    if (!m_first.back()) Put(',');
    m_first.back() = 0;
    NewLine();
  }

  std::vector<char> m_first;  // per open level: nothing written into it yet
};

#endif
