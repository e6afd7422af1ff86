// SubRange.h - what the three subrange classes share: bounds as stored, the texts
// "(lower..upper)" and of the value, a value text limited to the bounds, and the members
// that only differ in the bound type, defined once by KORUTIL_SUBRANGE_MEMBERS.
#ifndef KORUTIL_PARAM_SUBRANGE_H
#define KORUTIL_PARAM_SUBRANGE_H

#include <korutil/KorString.h>
#include <korutil/Parameter.h>

#include <cmath>
#include <cstdint>

#include "number/ParseParameterText.h"
#include "number/RealText.h"
#include "param/ParamAccess.h"
#include "param/ParamImage.h"

namespace korsubrange {

// A bound as stored: a `long` limited to the signed 32-bit range, reals as given.
inline int Stored(long bound) { return KorParamClamp32(bound); }
inline float Stored(float bound) { return bound; }
inline double Stored(double bound) { return bound; }

// "(lower..upper)" and the value's text in the class's own buffer: integers in decimal,
// reals in the library's real-number text.
inline char* TypeText(KorString& buffer, int lower, int upper) {
  buffer.Printf("(%ld..%ld)", static_cast<long>(lower), static_cast<long>(upper));
  return buffer;
}
inline char* ValueText(KorString& buffer, int value) {
  buffer.Printf("%ld", static_cast<long>(value));
  return buffer;
}
template <typename T>
char* TypeText(KorString& buffer, T lower, T upper) {
  char lowerText[kKorRealTextSize], upperText[kKorRealTextSize];
  KorFormatRealText(lower, lowerText);
  KorFormatRealText(upper, upperText);
  buffer.Printf("(%s..%s)", lowerText, upperText);
  return buffer;
}
template <typename T>
char* ValueText(KorString& buffer, T value) {
  char text[kKorRealTextSize];
  KorFormatRealText(value, text);
  buffer.Printf("%s", text);
  return buffer;
}

// The value a text sets, limited to the bounds. Integers: exact where the text is a whole
// number (beyond 32 bits it still ends at its side), otherwise the parsed number without
// its fraction, compared in double precision.
inline int FromText(const char* text, int lower, int upper) {
  std::int64_t whole;
  if (ParseParameterInteger(text, whole)) {
    if (whole < lower) whole = lower;
    if (whole > upper) whole = upper;
    return static_cast<int>(whole);
  }
  double v = std::trunc(ParseParameterText(text));
  if (v < lower) v = lower;
  if (v > upper) v = upper;
  return static_cast<int>(v);
}
// Reals: rounded to the stored precision first.
inline float Rounded(double value, float) { return KorRoundToSingle(value); }
inline double Rounded(double value, double) { return value; }
template <typename T>
T FromText(const char* text, T lower, T upper) {
  T v = Rounded(ParseParameterText(text), T());
  if (lower > v) v = lower;
  if (upper < v) v = upper;
  return v;
}

// Reads an image into `p`; a null cursor stays null.
template <class P>
unsigned char* Load(P& p, unsigned char* cursor, int swap) {
  if (!cursor) return 0;
  KorImageReader reader(cursor, swap);
  KorParamAccess::ReadSubRange(p, reader);
  return reader.Cursor();
}

template <class P>
unsigned char* Save(P& p, unsigned char* cursor, int swap) {
  return swap ? KorParamAccess::SaveSubRange<true>(p, cursor)
              : KorParamAccess::SaveSubRange<false>(p, cursor);
}

}  // namespace korsubrange

// The members of subrange class C whose bounds are given as `Api` and stored in the fields
// LOWER and UPPER; the class's code is `code`. Each class keeps its own text buffers.
#define KORUTIL_SUBRANGE_MEMBERS(C, Api, code, LOWER, UPPER)                              \
  C::C(Api lower, Api upper) : Parameter(code) { Set(lower, upper); }                     \
  C::C(const C& other) : Parameter(other), LOWER(other.LOWER), UPPER(other.UPPER) {}      \
  C& C::operator=(const C& other) {                                                       \
    Parameter::operator=(other);                                                          \
    LOWER = other.LOWER;                                                                  \
    UPPER = other.UPPER;                                                                  \
    return *this;                                                                         \
  }                                                                                       \
  C::~C() {}                                                                              \
  unsigned long C::GetSize() { return Parameter::GetSize() + 2 * sizeof LOWER; }          \
  unsigned char* C::Load(unsigned char* cursor, int swap) {                               \
    return korsubrange::Load(*this, cursor, swap);                                        \
  }                                                                                       \
  unsigned char* C::Load(unsigned char* cursor) { return Load(cursor, 0); }               \
  unsigned char* C::Save(unsigned char* cursor, int swap) {                               \
    return korsubrange::Save(*this, cursor, swap);                                        \
  }                                                                                       \
  unsigned char* C::Save(unsigned char* cursor) { return Save(cursor, 0); }               \
  char* C::GetTypeText() {                                                                \
    static KorString buffer;                                                              \
    return korsubrange::TypeText(buffer, LOWER, UPPER);                                   \
  }                                                                                       \
  char* C::GetValueText() {                                                               \
    static KorString buffer;                                                              \
    return korsubrange::ValueText(buffer, KorParamAccess::Value<decltype(LOWER)>(*this)); \
  }                                                                                       \
  void C::SetValue(char* text) {                                                          \
    KorParamAccess::SetValue(*this, korsubrange::FromText(text, LOWER, UPPER));           \
  }                                                                                       \
  Api C::GetLower() { return LOWER; }                                                     \
  Api C::GetUpper() { return UPPER; }                                                     \
  void C::Set(Api lower, Api upper) {                                                     \
    LOWER = korsubrange::Stored(lower);                                                   \
    UPPER = korsubrange::Stored(upper);                                                   \
  }

#endif
