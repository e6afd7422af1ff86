// ParseParameterText.h - the number that a parameter's value text denotes.
#ifndef KORUTIL_PARAM_PARSEPARAMETERTEXT_H
#define KORUTIL_PARAM_PARSEPARAMETERTEXT_H

// Without "#": a decimal number after optional white space and sign, with an optional point
// and exponent; reading stops at the first character that does not fit, and a text without
// a number (or a null text) gives 0. With "#": "2#", "8#" or "16#" (the base in decimal)
// before the digits of that base, read as an unsigned 32-bit number (beyond 4294967295 it
// stays 4294967295, a "-" negates it modulo 2^32); any other base gives 0. "." is the
// decimal point whatever the locale. Every text gives a number; never NaN.
double ParseParameterText(const char* text);

#endif
