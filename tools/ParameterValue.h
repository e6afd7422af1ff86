// ParameterValue.h - the exact stored value of a parameter and its type names.
//
// The value texts of the library round real numbers to 10 digits, so the value is taken
// from, and put back into, the parameter's base image (type code, then the value bytes in
// the machine's byte order), which carries it bit for bit.
#ifndef KORUTIL_TOOLS_PARAMETERVALUE_H
#define KORUTIL_TOOLS_PARAMETERVALUE_H

#include <korutil/Parameter.h>

#include <string>

// The number of value bytes in the base image of the type: 0, 1, 2, 4 or 8. PT_STRING,
// whose value is a text, counts 0 here.
unsigned int ValueWidth(ParameterType type);

// Copies the value bytes of `parameter` (ValueWidth of its type) into `bytes`.
void ReadValueBytes(Parameter& parameter, unsigned char bytes[8]);

// Replaces the value of `parameter` with `bytes` (ValueWidth of its type); everything else
// (bounds, entries) stays. Not for PT_STRING, which has SetStringValue.
void WriteValueBytes(Parameter& parameter, const unsigned char bytes[8]);

// The stored value of a whole-number type (BOOL, the integer types, TIME, SUBRANGE, ENUM),
// read in the width and signedness of its type's row; 0 for the other types.
long long WholeValue(Parameter& parameter);

// "DINT", "SUBRANGE_REAL", ...: the name of a type code 0 to 19; "" for any other code.
const char* TypeName(int type);
// The code of a name given by TypeName, letter case ignored; -1 when there is none.
int TypeFromName(const std::string& name);
int TypeFromName(const char* name, size_t length);

// The range of a type whose value is a whole number (BOOL as 0..1, TIME in milliseconds,
// ENUM and SUBRANGE as 32-bit numbers); false for the other types.
bool IntegerRange(int type, long long* lowest, long long* highest);

#endif
