// ReadUnsigned32.cpp - the 32-bit strtoul reader of GUID texts and based parameter texts.
#include "number/ReadUnsigned32.h"

#include "number/CharClass.h"

std::uint32_t KorReadUnsigned32(const char* text, const char* end, unsigned base,
                                const char** stop) {
  const char* p = text;
  while (p < end && KorIsSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (base == 16 && end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      KorDigitValue(p[2], 16) >= 0)
    p += 2;
  const char* const digits = p;
  std::uint64_t value = 0;
  bool overflow = false;
  for (int digit; p < end && (digit = KorDigitValue(*p, base)) >= 0; ++p) {
    value = value * base + static_cast<unsigned>(digit);
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      value = 0xFFFFFFFFull;  // keeps the product small; digits that follow change nothing
    }
  }
  if (stop) *stop = p == digits ? text : p;
  if (overflow) return 0xFFFFFFFFu;
  const std::uint32_t result = static_cast<std::uint32_t>(value);
  return negative ? 0u - result : result;
}
