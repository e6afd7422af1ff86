// ParameterSubRange.cpp - a signed 32-bit value between two bounds.
#include <korutil/KorString.h>
#include <korutil/Parameter.h>

#include <cmath>
#include <cstdint>

#include "param/ParamAccess.h"
#include "number/ParseParameterText.h"
#include "param/ParamImage.h"

namespace {

typedef KorParamAccess Access;

// The text buffers of the class, one per text operation.
KorString& TypeTextBuffer() {
  static KorString buffer;
  return buffer;
}
KorString& ValueTextBuffer() {
  static KorString buffer;
  return buffer;
}

}  // namespace

bool KorParamAccess::ReadSubRange(ParameterSubRange& p, KorImageReader& reader) {
  std::int32_t code;
  if (reader.Checked() && (!reader.PeekI32(code) || code != PT_SUBRANGE)) return false;
  if (!ReadBase(p, reader)) return false;
  std::int32_t lower, upper;
  if (!reader.GetI32(lower) || !reader.GetI32(upper)) return false;
  p.m_lLower = lower;
  p.m_lUpper = upper;
  return true;
}

ParameterSubRange::ParameterSubRange(long lower, long upper) : Parameter(PT_SUBRANGE) {
  Set(lower, upper);
}

ParameterSubRange::ParameterSubRange(const ParameterSubRange& other)
    : Parameter(other), m_lLower(other.m_lLower), m_lUpper(other.m_lUpper) {}

ParameterSubRange& ParameterSubRange::operator=(const ParameterSubRange& other) {
  Parameter::operator=(other);
  m_lLower = other.m_lLower;
  m_lUpper = other.m_lUpper;
  return *this;
}

ParameterSubRange::~ParameterSubRange() {}

unsigned long ParameterSubRange::GetSize() { return Parameter::GetSize() + 8; }

unsigned char* ParameterSubRange::Load(unsigned char* cursor, int swap) {
  if (!cursor) return 0;
  KorImageReader reader(cursor, swap);
  Access::ReadSubRange(*this, reader);
  return reader.Cursor();
}

unsigned char* ParameterSubRange::Load(unsigned char* cursor) { return Load(cursor, 0); }

unsigned char* ParameterSubRange::Save(unsigned char* cursor, int swap) {
  return swap ? Access::SaveSubRange<true>(*this, cursor)
              : Access::SaveSubRange<false>(*this, cursor);
}

unsigned char* ParameterSubRange::Save(unsigned char* cursor) { return Save(cursor, 0); }

char* ParameterSubRange::GetTypeText() {
  KorString& buffer = TypeTextBuffer();
  buffer.Printf("(%ld..%ld)", static_cast<long>(m_lLower), static_cast<long>(m_lUpper));
  return buffer;
}

char* ParameterSubRange::GetValueText() {
  KorString& buffer = ValueTextBuffer();
  buffer.Printf("%ld", static_cast<long>(Access::Value<std::int32_t>(*this)));
  return buffer;
}

void ParameterSubRange::SetValue(char* text) {
  std::int64_t whole;
  if (ParseParameterInteger(text, whole)) {  // exact; beyond 32 bits it still ends at its side
    if (whole < m_lLower) whole = m_lLower;
    if (whole > m_lUpper) whole = m_lUpper;
    Access::SetValue(*this, static_cast<std::int32_t>(whole));
    return;
  }
  // Compared in double precision, so numbers beyond 32 bits end at the bound on their side.
  double v = std::trunc(ParseParameterText(text));
  if (v < m_lLower) v = m_lLower;
  if (v > m_lUpper) v = m_lUpper;
  Access::SetValue(*this, static_cast<std::int32_t>(v));
}

void ParameterSubRange::Inc(long step) {
  const std::int32_t s = KorParamStep32(step);
  std::int32_t sum = static_cast<std::int32_t>(Access::Value<std::uint32_t>(*this) +
                                               static_cast<std::uint32_t>(s));
  if (sum > m_lUpper || sum < m_lLower) sum = s > 0 ? m_lLower : m_lUpper;
  Access::SetValue(*this, sum);
}

void ParameterSubRange::First() { Access::SetValue(*this, static_cast<std::int32_t>(m_lLower)); }
void ParameterSubRange::Last() { Access::SetValue(*this, static_cast<std::int32_t>(m_lUpper)); }

long ParameterSubRange::GetLower() { return m_lLower; }
long ParameterSubRange::GetUpper() { return m_lUpper; }

void ParameterSubRange::Set(long lower, long upper) {
  m_lLower = KorParamClamp32(lower);
  m_lUpper = KorParamClamp32(upper);
}
