// CharClass.h - the character tests of the number readers, the same in every locale.
#ifndef KORUTIL_NUMBER_CHARCLASS_H
#define KORUTIL_NUMBER_CHARCLASS_H

// White space as the C library's isspace has it in the "C" locale: blank, \t \n \v \f \r.
inline bool KorIsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool KorIsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of `c` as a digit of `base` (2 to 36, letters in either case), or -1.
inline int KorDigitValue(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'z')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z')
    value = c - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

#endif
