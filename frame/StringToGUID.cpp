// StringToGUID.cpp - the registry text form of a GUID parsed into the 16-byte structure.
//
// Groups are read as the C library's strtoul reads them with base 16 and a 32-bit unsigned
// long (the library's home platform): leading blanks, a sign and a "0x" are taken, and a
// value past 32 bits reads as 0xFFFFFFFF, on every platform.
#include <korutil/KorFrame.h>

#include <cstring>

#include "number/ReadUnsigned32.h"

namespace {

const std::size_t kGuidTextLength = 36;

// strtoul(text, &end, 16) with a 32-bit result; `*end` is `text` when no digit was read.
std::uint32_t ReadHex(const char* text, const char** end) {
  return KorReadUnsigned32(text, text + std::strlen(text), 16, end);
}

}  // namespace

int KORUTIL_CDECL KorUtilStringToGUID(char* text, GUID* guid) {
  if (!text || !guid) return 0;
  std::memset(guid, 0, sizeof *guid);

  // Work on the text between the braces, when it has both.
  std::size_t length = std::strlen(text);
  char body[kGuidTextLength + 1];
  const char* start = text;
  if (length >= 2 && text[0] == '{' && text[length - 1] == '}') {
    ++start;
    length -= 2;
  }
  if (length != kGuidTextLength) return 0;
  std::memcpy(body, start, length);
  body[length] = 0;

  const char* p = body;
  const char* end;
  const std::uint32_t data1 = ReadHex(p, &end);
  if (*end != '-') return 0;
  guid->Data1 = data1;
  p = end + 1;
  const std::uint32_t data2 = ReadHex(p, &end);
  if (*end != '-') return 0;
  guid->Data2 = static_cast<unsigned short>(data2 & 0xFFFF);
  p = end + 1;
  const std::uint32_t data3 = ReadHex(p, &end);
  if (*end != '-') return 0;
  guid->Data3 = static_cast<unsigned short>(data3 & 0xFFFF);
  p = end + 1;

  // The rest gives Data4 two characters at a time; every "-" is skipped wherever it stands.
  char pair[3] = {0, 0, 0};
  int held = 0;
  std::size_t next = 0;
  for (; *p; ++p) {
    if (*p == '-') continue;
    pair[held++] = *p;
    if (held < 2) continue;
    held = 0;
    const std::uint32_t byte = ReadHex(pair, &end);
    if (end != pair + 2) return 0;
    if (next >= sizeof guid->Data4) return 0;  // a ninth byte would lie beyond the GUID
    guid->Data4[next++] = static_cast<unsigned char>(byte);
  }
  return 1;
}
