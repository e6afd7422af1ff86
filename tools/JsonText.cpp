// JsonText.cpp - JSON text written as it is made, without building a document first.
#include "tools/JsonText.h"

#include <charconv>

void JsonText::String(const char* utf8, std::size_t length) {
  // At most six bytes for each byte (\u00XX), and the quotes.
  char* const start = Room(6 * length + 2);
  char* at = start;
  *at++ = '"';
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') {
      *at++ = static_cast<char>(byte);
      continue;
    }
    *at++ = '\\';
    switch (byte) {
      case '"':
      case '\\':
        *at++ = static_cast<char>(byte);
        break;
      case '\b':
        *at++ = 'b';
        break;
      case '\f':
        *at++ = 'f';
        break;
      case '\n':
        *at++ = 'n';
        break;
      case '\r':
        *at++ = 'r';
        break;
      case '\t':
        *at++ = 't';
        break;
      default: {
        static const char kHex[] = "0123456789abcdef";
        const char escape[5] = {'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
        std::memcpy(at, escape, 5);
        at += 5;
      }
    }
  }
  *at++ = '"';
  Advance(static_cast<std::size_t>(at - start));
}

void JsonText::Number(std::int64_t value) {
  char* at = Room(24);
  // 24 bytes hold the longest int64 text, -9223372036854775808 at 20 characters; only what
  // to_chars wrote is counted.
  Advance(static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - at));
}
