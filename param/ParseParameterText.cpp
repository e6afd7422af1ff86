// ParseParameterText.cpp - the parameter text parser: decimal numbers and 2#, 8#, 16# forms.
#include "param/ParseParameterText.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digit value of `c` in `base`, or -1.
int DigitValue(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'z')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z')
    value = c - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// The rules of strtoul for a 32-bit unsigned long, the same on every platform: white space,
// optional sign, "0x" for base 16, digits of the base up to `end`. No digits give 0.
unsigned long ReadUnsigned32(const char* p, const char* end, unsigned base) {
  while (p < end && IsSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (base == 16 && end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      DigitValue(p[2], 16) >= 0)
    p += 2;
  unsigned long long value = 0;
  bool overflow = false;
  for (int digit; p < end && (digit = DigitValue(*p, base)) >= 0; ++p) {
    value = value * base + static_cast<unsigned>(digit);
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      value = 0xFFFFFFFFull;  // keeps the product small; digits that follow change nothing
    }
  }
  if (overflow) return 0xFFFFFFFFul;
  if (negative) value = (0x100000000ull - value) & 0xFFFFFFFFull;
  return static_cast<unsigned long>(value);
}

// The length of the decimal number at `p` (sign, digits, point, exponent), 0 when none.
std::size_t DecimalLength(const char* p) {
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (IsDigit(*p)) ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) ++p, digits = true;
  }
  if (!digits) return 0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
    }
  }
  return static_cast<std::size_t>(p - start);
}

// The C library's conversion of a clean decimal text. Only the decimal point depends on the
// locale, so it is put in. MinGW's own conversion is the correctly rounded one.
double ConvertDecimal(const char* number, std::size_t length) {
  const char* localePoint = std::localeconv()->decimal_point;
  const std::size_t pointLength = localePoint && *localePoint ? std::strlen(localePoint) : 1;
  const std::size_t size = length + pointLength + 1;
  char local[128];
  char* copy = size <= sizeof local ? local : static_cast<char*>(std::malloc(size));
  if (!copy) return 0;
  char* out = copy;
  for (std::size_t i = 0; i < length; ++i) {
    if (number[i] == '.' && localePoint && *localePoint) {
      std::memcpy(out, localePoint, pointLength);
      out += pointLength;
    } else {
      *out++ = number[i];
    }
  }
  *out = 0;
#if defined(__MINGW32__)
  const double value = __mingw_strtod(copy, 0);
#else
  const double value = std::strtod(copy, 0);
#endif
  if (copy != local) std::free(copy);
  return value;
}

}  // namespace

double ParseParameterText(const char* text) {
  if (!text) return 0;
  const char* hash = std::strchr(text, '#');
  if (!hash) {
    while (IsSpace(*text)) ++text;
    const std::size_t length = DecimalLength(text);
    return length ? ConvertDecimal(text, length) : 0;
  }
  const unsigned long base = ReadUnsigned32(text, hash, 10);
  if (base != 2 && base != 8 && base != 16) return 0;
  const char* digits = hash + 1;
  return static_cast<double>(ReadUnsigned32(digits, digits + std::strlen(digits),
                                            static_cast<unsigned>(base)));
}
