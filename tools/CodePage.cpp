// CodePage.cpp - the single-byte texts of a catalogue as UTF-8 text, both ways.
#include "tools/CodePage.h"

#include <cctype>
#include <cstdio>

namespace {

// Code points of the bytes 80..9F in Windows code page 1252; the five bytes the code page
// leaves unassigned keep their own number (the C1 control of that number).
const unsigned short kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

unsigned int ByteToCode(unsigned char byte, CodePage page) {
  // Only cp1252's bytes 80..9F differ from their own number. For Latin1, and for every other byte,
  // the byte is the code point.
  if (page == CodePage::Cp1252 && byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
  return byte;
}

// A code point takes one to four bytes depending on its size: 0xE9 gives C3 A9, and 0x20AC gives
// E2 82 AC.
void AppendUtf8(std::string& out, unsigned int code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes one UTF-8 character at `i`: its length (1 to 4) and code point, or 0 when the
// bytes there are not a well-formed, shortest-form character.
size_t DecodeUtf8(const std::string& text, size_t i, unsigned int* code) {
  // The caller keeps `i` below text.size(); only the continuation bytes are bounds-checked here.
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  size_t length;
  unsigned int value, least;
  // The lead byte's high bits give the length and its low bits the first bits of the value.
  // `least` is the smallest code point that length may carry.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // A character cut off by the end of the text counts as malformed.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms fall below `least` (C0 80 decodes to 0, under 0x80). Leads F5..F7 pass the mask
  // but go over 0x10FFFF, and UTF-16 surrogates are refused as well.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

// C0 controls, DEL and the C1 range; the C1 range also covers cp1252's five unassigned bytes.
bool IsControl(unsigned int code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

void AppendEscape(std::string& out, unsigned char byte) {
  char escape[8];
  // Two upper-case hex digits, e.g. byte 0x0A gives \x0A.
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  out += escape;
}

std::string Lower(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

bool CodePageFromName(const std::string& name, CodePage* page) {
  const std::string lower = Lower(name);
  // The lowered name is matched, so "CP1252" and "Windows-1252" are both accepted.
  if (lower == "cp1252" || lower == "windows-1252") {
    *page = CodePage::Cp1252;
  } else if (lower == "latin1" || lower == "iso-8859-1") {
    *page = CodePage::Latin1;
  } else if (lower == "utf8" || lower == "utf-8") {
    *page = CodePage::Utf8;
  } else {
    return false;
  }
  return true;
}

const char* CodePageName(CodePage page) {
  switch (page) {
    case CodePage::Cp1252:
      return "cp1252";
    case CodePage::Latin1:
      return "latin1";
    // Any value other than the two single-byte pages is named utf8.
    default:
      return "utf8";
  }
}

bool BytesToUtf8(const std::string& bytes, CodePage page, std::string* utf8, std::string* why) {
  // UTF-8 input is checked whole and then copied unchanged. Only the offset of the first bad
  // character is reported.
  if (page == CodePage::Utf8) {
    unsigned int code;
    for (size_t i = 0; i < bytes.size();) {
      const size_t length = DecodeUtf8(bytes, i, &code);
      if (length == 0) {
        *why = "its byte " + std::to_string(i) + " is not UTF-8 (try --codepage cp1252)";
        return false;
      }
      i += length;
    }
    *utf8 = bytes;
    return true;
  }
  std::string out;
  // Bytes 80..FF grow to two or three bytes in UTF-8; the extra eighth only reserves room and is
  // not a limit.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) AppendUtf8(out, ByteToCode(static_cast<unsigned char>(c), page));
  *utf8 = std::move(out);
  return true;
}

bool Utf8ToBytes(const std::string& utf8, CodePage page, std::string* bytes, std::string* why) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned int code;
    const size_t length = DecodeUtf8(utf8, i, &code);
    if (length == 0) {
      *why = "it is not UTF-8 text (byte " + std::to_string(i) + ")";
      return false;
    }
    // This is refused for every page, utf8 included.
    if (code == 0) {
      *why = "it holds the character U+0000, which would end the text";
      return false;
    }
    if (page == CodePage::Utf8) {
      // For utf8 the checked character is copied as its own bytes.
      out.append(utf8, i, length);
      i += length;
      continue;
    }
    int byte = -1;
    // ASCII and A0..FF have the same byte in both single-byte pages; Latin1 also takes 80..9F
    // directly.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF) ||
        (page == CodePage::Latin1 && code <= 0xFF)) {
      byte = static_cast<int>(code);
    } else if (page == CodePage::Cp1252) {
      // Otherwise cp1252 searches its table backwards: U+20AC is found at index 0 and becomes byte
      // 0x80. The kept C1 codes such as U+0081 are in the table too, so they round-trip.
      for (int k = 0; k < 32 && byte < 0; ++k)
        if (kCp1252High[k] == code) byte = 0x80 + k;
    }
    if (byte < 0) {
      char name[16];
      // The code point is shown with at least four hex digits, e.g. U+4E2D, next to the character
      // itself.
      std::snprintf(name, sizeof name, "U+%04X", code);
      *why = std::string("it holds the character ") + name + " (\"" + utf8.substr(i, length) +
             "\"), which code page " + CodePageName(page) +
             " has no byte for (texts are single bytes; see --codepage)";
      return false;
    }
    out += static_cast<char>(byte);
    i += length;
  }
  *bytes = std::move(out);
  return true;
}

std::string Printable(const std::string& bytes, CodePage page) {
  std::string shown;
  shown.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    unsigned int code = byte;
    size_t length = 1;
    if (page == CodePage::Utf8) {
      length = DecodeUtf8(bytes, i, &code);
      // A byte that starts no valid character is escaped on its own, and decoding starts again at
      // the next byte.
      if (length == 0) {
        AppendEscape(shown, byte);
        ++i;
        continue;
      }
    } else {
      code = ByteToCode(byte, page);
    }
    // Doubling the backslash keeps a literal "\x41" in a text apart from an escape.
    if (code == '\\') {
      shown += "\\\\";
    } else if (IsControl(code)) {
      // Controls are escaped byte by byte from the source: U+0085 in utf8 shows as \xC2\x85, and
      // byte 0x81 in cp1252 shows as \x81.
      for (size_t k = 0; k < length; ++k)
        AppendEscape(shown, static_cast<unsigned char>(bytes[i + k]));
    } else if (page == CodePage::Utf8) {
      // Decoded UTF-8 is copied as it is, while single-byte pages are encoded again from the code
      // point.
      shown.append(bytes, i, length);
    } else {
      AppendUtf8(shown, code);
    }
    i += length;
  }
  return shown;
}
