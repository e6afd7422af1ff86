// StringToGUID.cpp - the registry text form of a GUID parsed into the 16-byte structure.
//
// Groups are read as the C library's strtoul reads them with base 16 and a 32-bit unsigned
// long (the library's home platform): leading blanks, a sign and a "0x" are taken, and a
// value past 32 bits reads as 0xFFFFFFFF. The reader is written out here so that the result
// is the same where unsigned long is 64 bits wide.
#include <korutil/KorFrame.h>

#include <cstring>

namespace {

const std::size_t kGuidTextLength = 36;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// strtoul(text, &end, 16) with a 32-bit result; `*end` is `text` when no digit was read.
unsigned int ReadHex(const char* text, const char** end) {
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexValue(p[2]) >= 0) p += 2;
  if (HexValue(*p) < 0) {
    *end = text;
    return 0;
  }
  unsigned long long value = 0;
  bool overflow = false;
  for (; HexValue(*p) >= 0; ++p) {
    value = value * 16 + static_cast<unsigned int>(HexValue(*p));
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      value = 0xFFFFFFFFull;
    }
  }
  *end = p;
  if (overflow) return 0xFFFFFFFFu;
  const unsigned int result = static_cast<unsigned int>(value);
  return negative ? 0u - result : result;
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
  const unsigned int data1 = ReadHex(p, &end);
  if (*end != '-') return 0;
  guid->Data1 = data1;
  p = end + 1;
  const unsigned int data2 = ReadHex(p, &end);
  if (*end != '-') return 0;
  guid->Data2 = static_cast<unsigned short>(data2 & 0xFFFF);
  p = end + 1;
  const unsigned int data3 = ReadHex(p, &end);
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
    const unsigned int byte = ReadHex(pair, &end);
    if (end != pair + 2) return 0;
    if (next >= sizeof guid->Data4) return 0;  // a ninth byte would lie beyond the GUID
    guid->Data4[next++] = static_cast<unsigned char>(byte);
  }
  return 1;
}
