// PowersOfFive.h - the table of 5^q mantissas that the decimal conversion multiplies by.
#ifndef KORUTIL_NUMBER_POWERSOFFIVE_H
#define KORUTIL_NUMBER_POWERSOFFIVE_H

#include <cstdint>

// Row q + 342 holds 5^q for q = -342..308, scaled to [2^127, 2^128): high 64 bits, then low.
// Positive powers are cut, negative ones rounded up before the cut.
extern const std::uint64_t kKorPowersOfFive[651][2];

#endif
