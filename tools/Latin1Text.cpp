// Latin1Text.cpp - the library's single-byte texts in JSON (UTF-8) and on a terminal.
#include "tools/Latin1Text.h"

#include <cstdio>

// Bytes below 0x80 are copied as they are; any other byte becomes two bytes. For example, 0xE9
// becomes 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9. The reserve covers only the input
// size, so high bytes make the string grow.
std::string Latin1ToUtf8(const std::string& bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

bool Utf8ToLatin1(const std::string& utf8, std::string* bytes, std::string* why) {
  // The JSON parser has already checked that the text is well-formed UTF-8.
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    unsigned int code = lead;
    if (lead >= 0x80) {
      // Leads of three or four bytes stop here. A two-byte lead passes even above U+00FF: C4 80
      // gives (0x04<<6)|0x00 = 0x100, which the check below refuses.
      if ((lead & 0xE0) != 0xC0 || i + 1 >= utf8.size()) {
        *why = "it holds a character beyond U+00FF; texts are single bytes (ISO 8859-1)";
        return false;
      }
      code = ((lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
      ++i;
    }
    if (code == 0) {
      *why = "it holds the character U+0000, which would end the text";
      return false;
    }
    if (code > 0xFF) {
      *why = "it holds a character beyond U+00FF; texts are single bytes (ISO 8859-1)";
      return false;
    }
    out += static_cast<char>(code);
  }
  *bytes = out;
  return true;
}

std::string Printable(const std::string& bytes) {
  std::string shown;
  for (char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Only bytes below 0x20 and 0x7F are escaped, so a tab becomes "\x09". Bytes of 0x80 and above
    // are passed through unchanged.
    if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}
