// ParameterDesc.cpp - the descriptor of one device parameter: id, name, comment and the
// parameter it owns; its image, and the rebuilding of the right parameter class from one.
#include <korutil/Parameter.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "param/ParamAccess.h"
#include "param/ParamImage.h"
#include "param/ParamText.h"
#include "platform/PlatformHeap.h"

namespace {

const unsigned long kDescFixedBytes = 10;  // size, id and the zero bytes of both texts

}  // namespace

bool KorParamAccess::ReadDesc(ParameterDesc& desc, KorImageReader& reader) {
  if (!reader.Enter()) return false;
  // Emptied first, so that the parameter read below can be built in the descriptor's room.
  EmptyDesc(desc);
  std::uint32_t size = 0;
  std::int32_t id = 0;
  const char* name = 0;
  const char* comment = 0;
  std::size_t nameLength = 0, commentLength = 0;
  // A checked reader holds the descriptor to the size it states, so a damaged descriptor
  // cannot reach into what follows it, and requires the parts to fill it exactly.
  bool ok = reader.GetU32(size);
  if (ok && reader.Checked() && size < kDescFixedBytes) {
    reader.Fail();  // the reader may be shared with an outer image: it stays failed
    ok = false;
  }
  unsigned char* end = ok ? reader.Limit(size - 4) : 0;
  unsigned char* start = reader.Cursor();
  ok = ok && reader.GetI32(id) && reader.GetText(name, nameLength) &&
       reader.GetText(comment, commentLength);
  void* room = desc.m_abParameterRoom;
  Parameter* parameter = ok ? ReadNew(reader, room) : 0;
  if (parameter && reader.Checked() &&
      static_cast<unsigned long>(reader.Cursor() - start) != size - 4) {
    reader.Fail();
    Destroy(parameter, room);
    parameter = 0;
  }
  reader.Restore(end);
  reader.Leave();
  if (!parameter) return false;

  desc.m_lId = id;
  desc.m_pParameter = parameter;
  // A text that cannot be copied fails the read (out of memory), not a descriptor without it.
  return KorParamRoomSet(desc.m_pszName, desc.m_acNameRoom, sizeof desc.m_acNameRoom, name,
                         nameLength) &&
         KorParamRoomSet(desc.m_pszComment, desc.m_acCommentRoom, sizeof desc.m_acCommentRoom,
                         comment, commentLength);
}

void KorParamAccess::EmptyDesc(ParameterDesc& desc) {
  KorParamRoomFree(desc.m_pszName, desc.m_acNameRoom);
  KorParamRoomFree(desc.m_pszComment, desc.m_acCommentRoom);
  Destroy(desc.m_pParameter, desc.m_abParameterRoom);
  desc.m_pParameter = 0;
}

void KorParamAccess::InitDesc(ParameterDesc& desc, const char* name, const char* comment) {
  KorParamRoomSet(desc.m_pszName, desc.m_acNameRoom, sizeof desc.m_acNameRoom, name);
  KorParamRoomSet(desc.m_pszComment, desc.m_acCommentRoom, sizeof desc.m_acCommentRoom, comment);
}

// Each constructor builds the parameter in the descriptor's own room when it fits there.
ParameterDesc::ParameterDesc(long id, char* name, ParameterType type, char* comment)
    : m_pszName(0),
      m_pszComment(0),
      m_lId(KorParamClamp32(id)),
      m_pParameter(KorParamAccess::Create(type, m_abParameterRoom)) {
  KorParamAccess::InitDesc(*this, name, comment);
}

ParameterDesc::ParameterDesc(long id, char* name, long lower, long upper, char* comment)
    : m_pszName(0),
      m_pszComment(0),
      m_lId(KorParamClamp32(id)),
      m_pParameter(KorParamAccess::CreateSubRange(lower, upper, m_abParameterRoom)) {
  KorParamAccess::InitDesc(*this, name, comment);
}

ParameterDesc::ParameterDesc(long id, char* name, float lower, float upper, char* comment)
    : m_pszName(0),
      m_pszComment(0),
      m_lId(KorParamClamp32(id)),
      m_pParameter(KorParamAccess::CreateSubRange(lower, upper, m_abParameterRoom)) {
  KorParamAccess::InitDesc(*this, name, comment);
}

ParameterDesc::ParameterDesc(long id, char* name, double lower, double upper, char* comment)
    : m_pszName(0),
      m_pszComment(0),
      m_lId(KorParamClamp32(id)),
      m_pParameter(KorParamAccess::CreateSubRange(lower, upper, m_abParameterRoom)) {
  KorParamAccess::InitDesc(*this, name, comment);
}

ParameterDesc::ParameterDesc(long id, char* name, ParameterEnum* values, char* comment)
    : m_pszName(0),
      m_pszComment(0),
      m_lId(KorParamClamp32(id)),
      m_pParameter(KorParamAccess::CopyEnum(values, m_abParameterRoom)) {
  KorParamAccess::InitDesc(*this, name, comment);
}

// A copy that starts at the table's first device, like every other copy of a descriptor.
ParameterDesc::ParameterDesc(long id, char* name, ParameterDeviceTable* table, char* comment)
    : m_pszName(0),
      m_pszComment(0),
      m_lId(KorParamClamp32(id)),
      m_pParameter(KorParamAccess::CopyDeviceTable(table, m_abParameterRoom)) {
  KorParamAccess::InitDesc(*this, name, comment);
}

ParameterDesc::ParameterDesc(const ParameterDesc& other)
    : m_pszName(0),
      m_pszComment(0),
      m_lId(other.m_lId),
      m_pParameter(
          other.m_pParameter ? KorParamAccess::Clone(*other.m_pParameter, m_abParameterRoom) : 0) {
  KorParamAccess::InitDesc(*this, other.m_pszName, other.m_pszComment);
}

// Everything is copied before this descriptor's own parameter goes: `other` may live inside
// it (a descriptor of a device in this one's device table).
ParameterDesc& ParameterDesc::operator=(const ParameterDesc& other) {
  if (&other == this) return *this;
  void* room = m_abParameterRoom;
  void* freeRoom = static_cast<void*>(m_pParameter) == room ? 0 : room;
  Parameter* parameter =
      other.m_pParameter ? KorParamAccess::Clone(*other.m_pParameter, freeRoom) : 0;
  KorParamAccess::InitDesc(*this, other.m_pszName, other.m_pszComment);
  m_lId = other.m_lId;
  KorParamAccess::Destroy(m_pParameter, room);
  m_pParameter = parameter;
  return *this;
}

ParameterDesc::~ParameterDesc() { KorParamAccess::EmptyDesc(*this); }

int ParameterDesc::operator==(ParameterDesc& other) {
  if (m_lId != other.m_lId) return 0;
  if (m_pParameter && other.m_pParameter) return *m_pParameter == *other.m_pParameter;
  return !m_pParameter && !other.m_pParameter;
}

int ParameterDesc::operator!=(ParameterDesc& other) { return !(*this == other); }

ParameterDesc* ParameterDesc::Duplicate() { return KorNewExported<ParameterDesc>(*this); }

unsigned char* ParameterDesc::Save(unsigned char* cursor) { return Save(cursor, 0); }

// One pass: the size field is written last, from what the parts took (exactly GetSize()).
unsigned char* ParameterDesc::Save(unsigned char* cursor, int swap) {
  return swap ? KorParamAccess::SaveDesc<true, false>(*this, cursor)
              : KorParamAccess::SaveDesc<false, false>(*this, cursor);
}

unsigned char* ParameterDesc::Load(unsigned char* cursor) { return Load(cursor, 0); }

unsigned char* ParameterDesc::Load(unsigned char* cursor, int swap) {
  KorParamAccess::EmptyDesc(*this);
  if (!cursor) return 0;
  KorImageReader reader(cursor, swap);
  // A trusted image fails only when memory runs out; the descriptor is then empty.
  if (KorParamAccess::ReadDesc(*this, reader)) return reader.Cursor();
  KorParamAccess::EmptyDesc(*this);
  return 0;
}

unsigned char* ParameterDesc::LoadChecked(unsigned char* cursor, unsigned long length, int swap) {
  KorImageReader reader(cursor, length, swap);
  if (KorParamAccess::ReadDesc(*this, reader)) return reader.Cursor();
  KorParamAccess::EmptyDesc(*this);
  m_lId = -1;
  m_pParameter = KorParamAccess::Create(PT_NONE, m_abParameterRoom);
  return 0;
}

unsigned long ParameterDesc::GetSize() { return KorParamAccess::DescSize(*this); }

ParameterType ParameterDesc::GetType() { return m_pParameter ? m_pParameter->GetType() : PT_NONE; }

long ParameterDesc::GetId() { return m_lId; }

void ParameterDesc::SetId(long id) { m_lId = KorParamClamp32(id); }

char* ParameterDesc::GetName() { return m_pszName ? m_pszName : KorParamEmptyText(); }

char* ParameterDesc::GetComment() { return m_pszComment ? m_pszComment : KorParamEmptyText(); }

void ParameterDesc::SetName(char* name) {
  if (name == m_pszName) return;
  KorParamRoomSet(m_pszName, m_acNameRoom, sizeof m_acNameRoom, name);
}

void ParameterDesc::SetComment(char* comment) {
  if (comment == m_pszComment) return;
  KorParamRoomSet(m_pszComment, m_acCommentRoom, sizeof m_acCommentRoom, comment);
}

Parameter* ParameterDesc::GetParameter() { return m_pParameter; }
