// Latin1Text.h - the library's single-byte texts in JSON (UTF-8) and on a terminal.
#ifndef KORUTIL_TOOLS_LATIN1TEXT_H
#define KORUTIL_TOOLS_LATIN1TEXT_H

#include <string>

// Each byte as the code point of the same number (ISO 8859-1), encoded in UTF-8, so that
// any byte string survives a trip through JSON unchanged.
std::string Latin1ToUtf8(const std::string& bytes);

// The reverse. False (with *why set) when the text holds a code point above U+00FF, which
// has no single byte, or U+0000, which would end the text.
bool Utf8ToLatin1(const std::string& utf8, std::string* bytes, std::string* why);

// The text for one line of terminal output: control characters as \xNN, other bytes as
// they are.
std::string Printable(const std::string& bytes);

#endif
