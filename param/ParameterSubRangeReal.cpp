// ParameterSubRangeReal.cpp - a single-precision value between two bounds.
#include <korutil/KorString.h>
#include <korutil/Parameter.h>

#include <cmath>
#include <cstdint>

#include "param/ParamAccess.h"
#include "number/ParseParameterText.h"
#include "number/RealText.h"
#include "param/ParamImage.h"

namespace {

typedef KorParamAccess Access;

KorString& TypeTextBuffer() {
  static KorString buffer;
  return buffer;
}
KorString& ValueTextBuffer() {
  static KorString buffer;
  return buffer;
}

}  // namespace

bool KorParamAccess::ReadSubRangeReal(ParameterSubRangeReal& p, KorImageReader& reader) {
  std::int32_t code;
  if (reader.Checked() && (!reader.PeekI32(code) || code != PT_SUBRANGE_REAL)) return false;
  if (!ReadBase(p, reader)) return false;
  float lower, upper;
  if (!reader.GetF32(lower) || !reader.GetF32(upper)) return false;
  p.m_fLower = lower;
  p.m_fUpper = upper;
  return true;
}

ParameterSubRangeReal::ParameterSubRangeReal(float lower, float upper)
    : Parameter(PT_SUBRANGE_REAL) {
  Set(lower, upper);
}

ParameterSubRangeReal::ParameterSubRangeReal(const ParameterSubRangeReal& other)
    : Parameter(other), m_fLower(other.m_fLower), m_fUpper(other.m_fUpper) {}

ParameterSubRangeReal& ParameterSubRangeReal::operator=(const ParameterSubRangeReal& other) {
  Parameter::operator=(other);
  m_fLower = other.m_fLower;
  m_fUpper = other.m_fUpper;
  return *this;
}

ParameterSubRangeReal::~ParameterSubRangeReal() {}

unsigned long ParameterSubRangeReal::GetSize() { return Parameter::GetSize() + 8; }

unsigned char* ParameterSubRangeReal::Load(unsigned char* cursor, int swap) {
  if (!cursor) return 0;
  KorImageReader reader(cursor, swap);
  Access::ReadSubRangeReal(*this, reader);
  return reader.Cursor();
}

unsigned char* ParameterSubRangeReal::Load(unsigned char* cursor) { return Load(cursor, 0); }

unsigned char* ParameterSubRangeReal::Save(unsigned char* cursor, int swap) {
  return swap ? Access::SaveSubRange<true>(*this, cursor)
              : Access::SaveSubRange<false>(*this, cursor);
}

unsigned char* ParameterSubRangeReal::Save(unsigned char* cursor) { return Save(cursor, 0); }

char* ParameterSubRangeReal::GetTypeText() {
  char lower[kKorRealTextSize], upper[kKorRealTextSize];
  KorFormatRealText(m_fLower, lower);
  KorFormatRealText(m_fUpper, upper);
  KorString& buffer = TypeTextBuffer();
  buffer.Printf("(%s..%s)", lower, upper);
  return buffer;
}

char* ParameterSubRangeReal::GetValueText() {
  char text[kKorRealTextSize];
  KorFormatRealText(Access::Value<float>(*this), text);
  KorString& buffer = ValueTextBuffer();
  buffer.Printf("%s", text);
  return buffer;
}

void ParameterSubRangeReal::SetValue(char* text) {
  float v = KorRoundToSingle(ParseParameterText(text));
  if (m_fLower > v) v = m_fLower;
  if (m_fUpper < v) v = m_fUpper;
  Access::SetValue(*this, v);
}

float ParameterSubRangeReal::GetLower() { return m_fLower; }
float ParameterSubRangeReal::GetUpper() { return m_fUpper; }

void ParameterSubRangeReal::Set(float lower, float upper) {
  m_fLower = lower;
  m_fUpper = upper;
}
