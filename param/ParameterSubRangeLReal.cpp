// ParameterSubRangeLReal.cpp - a double-precision value between two bounds.
#include <korutil/KorString.h>
#include <korutil/Parameter.h>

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

bool KorParamAccess::ReadSubRangeLReal(ParameterSubRangeLReal& p, KorImageReader& reader) {
  std::int32_t code;
  if (reader.Checked() && (!reader.PeekI32(code) || code != PT_SUBRANGE_LREAL)) return false;
  if (!ReadBase(p, reader)) return false;
  double lower, upper;
  if (!reader.GetF64(lower) || !reader.GetF64(upper)) return false;
  p.m_dLower = lower;
  p.m_dUpper = upper;
  return true;
}

ParameterSubRangeLReal::ParameterSubRangeLReal(double lower, double upper)
    : Parameter(PT_SUBRANGE_LREAL) {
  Set(lower, upper);
}

ParameterSubRangeLReal::ParameterSubRangeLReal(const ParameterSubRangeLReal& other)
    : Parameter(other), m_dLower(other.m_dLower), m_dUpper(other.m_dUpper) {}

ParameterSubRangeLReal& ParameterSubRangeLReal::operator=(const ParameterSubRangeLReal& other) {
  Parameter::operator=(other);
  m_dLower = other.m_dLower;
  m_dUpper = other.m_dUpper;
  return *this;
}

ParameterSubRangeLReal::~ParameterSubRangeLReal() {}

unsigned long ParameterSubRangeLReal::GetSize() { return Parameter::GetSize() + 16; }

unsigned char* ParameterSubRangeLReal::Load(unsigned char* cursor, int swap) {
  if (!cursor) return 0;
  KorImageReader reader(cursor, swap);
  Access::ReadSubRangeLReal(*this, reader);
  return reader.Cursor();
}

unsigned char* ParameterSubRangeLReal::Load(unsigned char* cursor) { return Load(cursor, 0); }

unsigned char* ParameterSubRangeLReal::Save(unsigned char* cursor, int swap) {
  return swap ? Access::SaveSubRange<true>(*this, cursor)
              : Access::SaveSubRange<false>(*this, cursor);
}

unsigned char* ParameterSubRangeLReal::Save(unsigned char* cursor) { return Save(cursor, 0); }

char* ParameterSubRangeLReal::GetTypeText() {
  char lower[kKorRealTextSize], upper[kKorRealTextSize];
  KorFormatRealText(m_dLower, lower);
  KorFormatRealText(m_dUpper, upper);
  KorString& buffer = TypeTextBuffer();
  buffer.Printf("(%s..%s)", lower, upper);
  return buffer;
}

char* ParameterSubRangeLReal::GetValueText() {
  char text[kKorRealTextSize];
  KorFormatRealText(Access::Value<double>(*this), text);
  KorString& buffer = ValueTextBuffer();
  buffer.Printf("%s", text);
  return buffer;
}

void ParameterSubRangeLReal::SetValue(char* text) {
  double v = ParseParameterText(text);
  if (m_dLower > v) v = m_dLower;
  if (m_dUpper < v) v = m_dUpper;
  Access::SetValue(*this, v);
}

double ParameterSubRangeLReal::GetLower() { return m_dLower; }
double ParameterSubRangeLReal::GetUpper() { return m_dUpper; }

void ParameterSubRangeLReal::Set(double lower, double upper) {
  m_dLower = lower;
  m_dUpper = upper;
}
