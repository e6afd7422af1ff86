// ParameterEnum.cpp - a value chosen from an ordered list of named entries.
//
// A load builds the entries it reads side by side in one heap block (param/ObjectBlock.h);
// entries added later come one block each, as AddValue makes them.
#include <korutil/Parameter.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "param/ParamAccess.h"
#include "param/ParamImage.h"
#include "param/ObjectBlock.h"
#include "param/ParamText.h"
#include "platform/PlatformHeap.h"

namespace {

typedef KorParamAccess Access;

const unsigned long kEntryImageMin = 5;  // value and the zero byte of an empty text

// Entries made room for ahead of a trusted image's count, which may be anything.
const std::uint32_t kTrustedAhead = 16;

}  // namespace

bool KorParamAccess::ReadEnum(ParameterEnum& p, KorImageReader& reader) {
  p.Clear();
  std::int32_t code;
  if (reader.Checked() && (!reader.PeekI32(code) || code != PT_ENUM)) return false;
  if (!ReadBase(p, reader)) return false;
  const std::int32_t value = Value<std::int32_t>(p);
  std::uint32_t count;
  if (!reader.GetU32(count) || !reader.CanHold(count, kEntryImageMin)) return false;
  // A checked count fits the image: its entries are built in one block, as are those of a
  // trusted count up to kTrustedAhead; further entries are added one by one.
  const std::uint32_t inBlock = reader.Checked() || count <= kTrustedAhead ? count : 0;
  if (inBlock) {
    p.m_ppValues = korblock::Allocate<EnumVal>(inBlock);  // with the list of them
    if (!p.m_ppValues) return false;
    p.m_nCapacity = inBlock;
  }
  EnumVal** const list = p.m_ppValues;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t entryValue;
    const char* text;
    std::size_t length;
    if (!reader.GetI32(entryValue) || !reader.GetText(text, length)) return false;
    if (i < inBlock) {
      // Built without a text, then given the image's text of known length.
      EnumVal* entry = new (korblock::Slot(list, inBlock, i)) EnumVal(entryValue, 0);
      list[p.m_nCount++] = entry;  // from the first on, Clear ends them with the block
      korblock::SetBuilt(list, inBlock, i + 1);
      p.m_nCapacity |= korblock::kBlockMark;
      KorParamRoomSet(entry->m_pszText, entry->m_acTextRoom, sizeof entry->m_acTextRoom, text,
                      length);
    } else if (p.AddValue(entryValue, const_cast<char*>(text)) != i + 1ul) {
      return false;  // an entry that cannot be stored fails the read (out of memory)
    }
    if (*text && !*p.m_ppValues[i]->GetString()) return false;  // nor can its text
  }
  SetValue(p, value);  // the image's value, whether or not an entry has it
  return true;
}

ParameterEnum::ParameterEnum() : Parameter(PT_ENUM), m_nCount(0), m_nCapacity(0), m_ppValues(0) {}

ParameterEnum::ParameterEnum(const ParameterEnum& other)
    : Parameter(other), m_nCount(0), m_nCapacity(0), m_ppValues(0) {
  for (unsigned int i = 0; i < other.m_nCount; ++i) {
    EnumVal* entry = other.m_ppValues[i];
    AddValue(entry->GetValue(), entry->GetString());
  }
  // AddValue set the first entry's value; the copy keeps the source's.
  Access::SetValue(*this, Access::Value<std::int32_t>(other));
}

ParameterEnum& ParameterEnum::operator=(const ParameterEnum& other) {
  if (&other == this) return *this;
  Clear();
  Parameter::operator=(other);
  for (unsigned int i = 0; i < other.m_nCount; ++i) {
    EnumVal* entry = other.m_ppValues[i];
    AddValue(entry->GetValue(), entry->GetString());
  }
  Access::SetValue(*this, Access::Value<std::int32_t>(other));
  return *this;
}

ParameterEnum::~ParameterEnum() { Clear(); }

unsigned long ParameterEnum::GetSize() { return Access::EnumSize(*this); }

unsigned char* ParameterEnum::Load(unsigned char* cursor, int swap) {
  if (!cursor) {
    Clear();
    return 0;
  }
  KorImageReader reader(cursor, swap);
  Access::ReadEnum(*this, reader);
  return reader.Cursor();
}

unsigned char* ParameterEnum::Load(unsigned char* cursor) { return Load(cursor, 0); }

unsigned char* ParameterEnum::Save(unsigned char* cursor, int swap) {
  return swap ? Access::SaveEnum<true, false>(*this, cursor)
              : Access::SaveEnum<false, false>(*this, cursor);
}

unsigned char* ParameterEnum::Save(unsigned char* cursor) { return Save(cursor, 0); }

char* ParameterEnum::GetTypeText() { return const_cast<char*>("ENUM"); }

char* ParameterEnum::GetValueText() {
  EnumVal* entry = GetValueByVal(Access::Value<std::int32_t>(*this));
  return entry ? entry->GetString() : const_cast<char*>("No entries available!");
}

void ParameterEnum::SetValue(char* text) {
  const unsigned long index = Find(text);
  if (index < m_nCount)
    Access::SetValue(*this, static_cast<std::int32_t>(m_ppValues[index]->GetValue()));
}

void ParameterEnum::Inc(long step) {
  if (!m_nCount) return;
  const std::int32_t s = KorParamStep32(step);
  const std::uint32_t position =
      static_cast<std::uint32_t>(Find(Access::Value<std::int32_t>(*this)));
  const std::uint32_t next = position + static_cast<std::uint32_t>(s);
  EnumVal* entry;
  if (next < m_nCount)
    entry = m_ppValues[next];
  else
    entry = s >= 0 ? m_ppValues[0] : m_ppValues[m_nCount - 1];
  Access::SetValue(*this, static_cast<std::int32_t>(entry->GetValue()));
}

void ParameterEnum::First() {
  if (m_nCount) Access::SetValue(*this, static_cast<std::int32_t>(m_ppValues[0]->GetValue()));
}

void ParameterEnum::Last() {
  if (m_nCount)
    Access::SetValue(*this, static_cast<std::int32_t>(m_ppValues[m_nCount - 1]->GetValue()));
}

void ParameterEnum::Clear() {
  korblock::EndAll(m_ppValues, m_nCount, (m_nCapacity & korblock::kBlockMark) != 0);
  m_ppValues = 0;
  m_nCount = 0;
  m_nCapacity = 0;
}

ParameterEnum* ParameterEnum::Duplicate() { return KorNewExported<ParameterEnum>(*this); }

unsigned long ParameterEnum::GetCount() { return m_nCount; }

EnumVal* ParameterEnum::GetValue(unsigned long index) {
  return index < m_nCount ? m_ppValues[index] : 0;
}

EnumVal* ParameterEnum::GetValueByVal(long value) {
  const unsigned long index = Find(value);
  return index < m_nCount ? m_ppValues[index] : 0;
}

unsigned long ParameterEnum::AddValue(long value, char* text) {
  // Growing the array never moves the entries, which live outside it.
  const unsigned int block = m_nCapacity & korblock::kBlockMark;
  // A list built in one block with its entries goes back through ReleaseList.
  const auto release = [block](EnumVal** list) { korblock::ReleaseList(list, block != 0); };
  const std::uint32_t capacity =
      KorGrowArray(m_ppValues, m_nCount, m_nCapacity & ~korblock::kBlockMark, release);
  if (!capacity) return m_nCount;
  m_nCapacity = capacity | block;
  EnumVal* entry = KorNewExported<EnumVal>(value, text);
  if (!entry) return m_nCount;
  if (!m_nCount) Access::SetValue(*this, static_cast<std::int32_t>(entry->GetValue()));
  m_ppValues[m_nCount++] = entry;
  return m_nCount;
}

unsigned long ParameterEnum::Find(long value) {
  unsigned int i = 0;
  while (i < m_nCount && m_ppValues[i]->GetValue() != value) ++i;
  return i;
}

unsigned long ParameterEnum::Find(char* text) {
  if (!text) return m_nCount;
  unsigned int i = 0;
  while (i < m_nCount && !KorParamSameTextNoCase(m_ppValues[i]->GetString(), text)) ++i;
  return i;
}
