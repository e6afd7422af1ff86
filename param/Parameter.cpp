// Parameter.cpp - the value base of all parameters: type code, value storage, base image,
// comparison.
#include <korutil/Parameter.h>

#include <cstring>

#include "param/ParamAccess.h"
#include "param/ParamImage.h"
#include "param/ParamText.h"

// Reads the type code, then either a text (code PT_STRING) or ValueWidth(code) value bytes. The
// object is not touched until every image read has succeeded, so a failed read leaves the old
// value in place.
bool KorParamAccess::ReadBase(Parameter& p, KorImageReader& reader) {
  std::int32_t code;
  if (!reader.GetI32(code)) return false;
  unsigned char value[8] = {0};
  const char* text = 0;
  std::size_t length = 0;
  if (code == PT_STRING) {
    if (!reader.GetText(text, length)) return false;
  } else if (!reader.GetField(value, ValueWidth(code))) {
    return false;
  }
  // The image is read; now the object takes it over. A text that cannot be copied fails the
  // read (out of memory) rather than leaving the value empty.
  char* copy = 0;
  // A null text in the image leaves copy null; the value is then null, and GetStringValue shows it
  // as the empty text.
  if (code == PT_STRING && text && !(copy = KorParamCopyText(text, length))) return false;
  // EmptyBase runs only after every step that can fail. It releases the old text and zeroes the
  // value bytes before the new type and value go in.
  EmptyBase(p, static_cast<ParameterType>(code));
  if (code == PT_STRING)
    p.m_pszValue = copy;
  else
    std::memcpy(p.m_abValue, value, sizeof value);
  return true;
}

// The old text is released only while the current type is PT_STRING. The zeroed bytes give a
// non-string type a value of 0.
void KorParamAccess::EmptyBase(Parameter& p, ParameterType type) {
  if (p.m_type == PT_STRING) KorParamFreeText(p.m_pszValue);
  std::memset(p.m_abValue, 0, sizeof p.m_abValue);
  p.m_type = type;
}

Parameter::Parameter(ParameterType type) : m_type(type) {
  std::memset(m_abValue, 0, sizeof m_abValue);
}

// The value bytes are copied first; for a string they are then replaced by a copy of the text of
// its own. A null source text stays null.
Parameter::Parameter(const Parameter& other) : m_type(other.m_type) {
  std::memcpy(m_abValue, other.m_abValue, sizeof m_abValue);
  if (m_type == PT_STRING) m_pszValue = KorParamCopyText(other.m_pszValue);
}

// The self-check matters: without it, EmptyBase would release the very text about to be copied.
Parameter& Parameter::operator=(const Parameter& other) {
  if (&other == this) return *this;
  KorParamAccess::EmptyBase(*this, other.m_type);
  if (m_type == PT_STRING)
    m_pszValue = KorParamCopyText(other.m_pszValue);
  else
    std::memcpy(m_abValue, other.m_abValue, sizeof m_abValue);
  return *this;
}

Parameter::~Parameter() {
  if (m_type == PT_STRING) KorParamFreeText(m_pszValue);
}

unsigned long Parameter::GetSize() { return KorParamAccess::BaseSize(*this); }

// ReadBase's result is not checked. The returned cursor is wherever the reader stopped.
unsigned char* Parameter::Load(unsigned char* cursor, int swap) {
  if (!cursor) return 0;
  KorImageReader reader(cursor, swap);
  KorParamAccess::ReadBase(*this, reader);
  return reader.Cursor();
}

unsigned char* Parameter::Load(unsigned char* cursor) { return Load(cursor, 0); }

unsigned char* Parameter::Save(unsigned char* cursor, int swap) {
  return swap ? KorParamAccess::SaveBase<true>(*this, cursor)
              : KorParamAccess::SaveBase<false>(*this, cursor);
}

unsigned char* Parameter::Save(unsigned char* cursor) { return Save(cursor, 0); }

void Parameter::Inc(long) {}
void Parameter::First() {}
void Parameter::Last() {}

// Example: REAL values 0.0 and -0.0 compare equal, while a NaN value is unequal even to itself.
int Parameter::operator==(Parameter& other) {
  if (m_type != other.m_type) return 0;
  const KorParamTypeInfo* row = KorParamType(m_type);
  if (!row) return 0;  // a code no class knows is unequal to everything, itself included
  switch (row->kind) {
    case KPK_NONE:
      return 1;
    case KPK_STRING:
      return std::strcmp(GetStringValue(), other.GetStringValue()) == 0;
    case KPK_DEVICETABLE:
      return KorParamAccess::EqualDeviceTables(*this, other);
    case KPK_REAL:
    case KPK_SUBRANGE_REAL:  // as numbers: 0 equals -0, NaN equals nothing
      if (row->width == 4)
        return KorParamAccess::Value<float>(*this) == KorParamAccess::Value<float>(other);
      return KorParamAccess::Value<double>(*this) == KorParamAccess::Value<double>(other);
    // Only the first `width` bytes are compared: one for BOOL, four for DINT or ENUM.
    default:  // integers, entry values and the Boolean: their stored bytes
      return std::memcmp(m_abValue, other.m_abValue, row->width) == 0;
  }
}

int Parameter::operator!=(Parameter& other) { return !(*this == other); }

// The copy is made before the old text is released, so a text pointing into the old one is still
// readable. A null text leaves the value null.
void Parameter::SetStringValue(char* text) {
  if (m_type != PT_STRING) return;
  if (text == m_pszValue) return;  // its own text: nothing to replace
  char* copy = KorParamCopyText(text);
  KorParamFreeText(m_pszValue);
  m_pszValue = copy;
}

char* Parameter::GetStringValue() {
  if (m_type != PT_STRING) return 0;
  return m_pszValue ? m_pszValue : KorParamEmptyText();
}

ParameterType Parameter::GetType() { return m_type; }

// The type is kept from before the read so that a failed read empties the object back to it; null
// is then returned.
unsigned char* Parameter::LoadChecked(unsigned char* cursor, unsigned long length, int swap) {
  const ParameterType before = m_type;
  KorImageReader reader(cursor, length, swap);
  if (KorParamAccess::Read(*this, reader)) return reader.Cursor();
  KorParamAccess::Empty(*this, before);
  return 0;
}
