// EnumVal.cpp - one entry of an enumeration: a value and its text, with its binary image.
#include <korutil/Parameter.h>

#include <cstdint>
#include <cstring>

#include "param/ParamAccess.h"
#include "param/ParamImage.h"
#include "param/ParamText.h"

// An enumeration entry pairs a value clamped to the signed 32-bit range with a text kept through
// KorParamRoomSet, either in the entry's room or apart from it. Its image is a 4-byte value, then
// the text and its zero byte. KorParamAccess::SaveEnumVal writes that image and ReadEnumVal reads
// it. ReadEnumVal assigns nothing until both fields are read, so a failing checked reader leaves
// the entry unchanged. Load trusts its cursor, while LoadChecked bounds the read by a length.
bool KorParamAccess::ReadEnumVal(EnumVal& entry, KorImageReader& reader) {
  std::int32_t value;
  const char* text;
  std::size_t length;
  if (!reader.GetI32(value) || !reader.GetText(text, length)) return false;
  entry.m_lValue = value;
  KorParamRoomSet(entry.m_pszText, entry.m_acTextRoom, sizeof entry.m_acTextRoom, text, length);
  return true;
}

EnumVal::EnumVal(long value, char* text) : m_lValue(KorParamClamp32(value)), m_pszText(0) {
  KorParamRoomSet(m_pszText, m_acTextRoom, sizeof m_acTextRoom, text);
}

EnumVal::EnumVal(const EnumVal& other) : m_lValue(other.m_lValue), m_pszText(0) {
  KorParamRoomSet(m_pszText, m_acTextRoom, sizeof m_acTextRoom, other.m_pszText);
}

EnumVal::~EnumVal() { KorParamRoomFree(m_pszText, m_acTextRoom); }

EnumVal& EnumVal::operator=(EnumVal& other) {
  if (&other != this) Set(other.GetValue(), other.GetString());
  return *this;
}

long EnumVal::GetValue() { return m_lValue; }

char* EnumVal::GetString() { return m_pszText ? m_pszText : KorParamEmptyText(); }

void EnumVal::Set(long value, char* text) {
  m_lValue = KorParamClamp32(value);
  if (text == m_pszText) return;  // its own text stays
  KorParamRoomSet(m_pszText, m_acTextRoom, sizeof m_acTextRoom, text);
}

unsigned long EnumVal::GetSize() { return KorParamAccess::EnumValSize(*this); }

unsigned char* EnumVal::Save(unsigned char* cursor, int swap) {
  // Wide is false because the caller is not known to own bytes past the image, so a room's text is
  // copied only up to its zero byte.
  return swap ? KorParamAccess::SaveEnumVal<true, false>(*this, cursor)
              : KorParamAccess::SaveEnumVal<false, false>(*this, cursor);
}

unsigned char* EnumVal::Save(unsigned char* cursor) { return Save(cursor, 0); }

unsigned char* EnumVal::Load(unsigned char* cursor, int swap) {
  if (!cursor) return 0;
  KorImageReader reader(cursor, swap);
  KorParamAccess::ReadEnumVal(*this, reader);
  return reader.Cursor();
}

unsigned char* EnumVal::Load(unsigned char* cursor) { return Load(cursor, 0); }

unsigned char* EnumVal::LoadChecked(unsigned char* cursor, unsigned long length, int swap) {
  KorImageReader reader(cursor, length, swap);
  if (KorParamAccess::ReadEnumVal(*this, reader)) return reader.Cursor();
  // A malformed, short or null image leaves the entry at value 0 with no text, and the null return
  // tells the caller.
  Set(0, 0);
  return 0;
}
