// ReadUnsigned32.h - strtoul's rules for a 32-bit unsigned long, the same on every platform.
#ifndef KORUTIL_NUMBER_READUNSIGNED32_H
#define KORUTIL_NUMBER_READUNSIGNED32_H

#include <cstdint>

// Reads the number at `text`, looking no further than `end`, as the C library's strtoul reads
// it where unsigned long is 32 bits wide (the library's home platform): white space, an
// optional sign, "0x" or "0X" before a hexadecimal digit when `base` is 16, then the digits
// of `base` (2 to 36). A value past 32 bits reads as 0xFFFFFFFF; a "-" negates modulo 2^32.
// `*stop` (when not null) gets the first character not read, or `text` when no digit was
// read, and the result is then 0.
std::uint32_t KorReadUnsigned32(const char* text, const char* end, unsigned base,
                                const char** stop = nullptr);

#endif
