// CodePage.h - the single-byte texts of a catalogue as UTF-8 text, both ways.
//
// A catalogue stores every text as bytes in one code page; the terminal, the command line
// and the JSON form are UTF-8. The conversions here are the only place where the two meet,
// so a text set from the shell, from JSON, and shown by any command is the same text.
#ifndef KORUTIL_TOOLS_CODEPAGE_H
#define KORUTIL_TOOLS_CODEPAGE_H

#include <string>

enum class CodePage {
  Cp1252,  // Windows Western: the 27 printable characters of 80..9F, the rest as ISO 8859-1
  Latin1,  // ISO 8859-1: each byte is the code point of the same number
  Utf8,    // the bytes are UTF-8 themselves and pass unchanged
};

// "cp1252", "latin1", "utf8" (letter case ignored; also "windows-1252", "iso-8859-1",
// "utf-8"). False for any other name.
bool CodePageFromName(const std::string& name, CodePage* page);
const char* CodePageName(CodePage page);

// The bytes as UTF-8. Every byte string converts for cp1252 and latin1 (cp1252's five
// unassigned bytes become the C1 controls of the same number, so all 256 bytes round-trip);
// for utf8 a byte string that is not valid UTF-8 gives false with *why naming the offset.
bool BytesToUtf8(const std::string& bytes, CodePage page, std::string* utf8, std::string* why);

// UTF-8 text as bytes of the code page. False with *why when the text is not UTF-8, holds
// U+0000 (which would end a stored text) or a character the code page has no byte for.
bool Utf8ToBytes(const std::string& utf8, CodePage page, std::string* bytes, std::string* why);

// The bytes for one line of terminal or message output, in UTF-8: control characters
// (C0, DEL, C1) and bytes that do not decode as \xNN, a backslash as \\, all else as the
// character. Two different byte strings never print the same.
std::string Printable(const std::string& bytes, CodePage page);

#endif
