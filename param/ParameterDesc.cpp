// ParameterDesc.cpp - the descriptor of one device parameter: id, name, comment and the
// parameter it owns; its image, and the rebuilding of the right parameter class from one.
#include <korutil/Parameter.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "param/ParamAccess.h"
#include "param/ParamText.h"

namespace {

const unsigned long kDescFixedBytes = 10;  // size, id and the zero bytes of both texts

// A parameter standing in for a missing one in GetSize and Save: the PT_NONE image.
const unsigned long kNoParameterBytes = 4;

}  // namespace

bool KorParamAccess::ReadDesc(ParameterDesc& desc, KorImageReader& reader) {
  if (!reader.Enter()) return false;
  std::uint32_t size = 0;
  std::int32_t id = 0;
  const char* name = 0;
  const char* comment = 0;
  // A checked reader holds the descriptor to the size it states, so a damaged descriptor
  // cannot reach into what follows it, and requires the parts to fill it exactly.
  bool ok = reader.GetU32(size);
  if (ok && reader.Checked() && size < kDescFixedBytes) {
    reader.Fail();  // the reader may be shared with an outer image: it stays failed
    ok = false;
  }
  unsigned char* end = ok ? reader.Limit(size - 4) : 0;
  unsigned char* start = reader.Cursor();
  ok = ok && reader.GetI32(id) && reader.GetText(name) && reader.GetText(comment);
  Parameter* parameter = ok ? ReadNew(reader) : 0;
  if (parameter && reader.Checked() &&
      static_cast<unsigned long>(reader.Cursor() - start) != size - 4) {
    reader.Fail();
    delete parameter;
    parameter = 0;
  }
  reader.Restore(end);
  reader.Leave();
  if (!parameter) return false;

  // A text that cannot be copied fails the read (out of memory), not a descriptor without it.
  char* nameCopy = KorParamCopyText(name);
  char* commentCopy = KorParamCopyText(comment);
  if ((name && !nameCopy) || (comment && !commentCopy)) {
    KorParamFreeText(nameCopy);
    KorParamFreeText(commentCopy);
    delete parameter;
    return false;
  }
  EmptyDesc(desc);
  desc.m_lId = id;
  desc.m_pszName = nameCopy;
  desc.m_pszComment = commentCopy;
  desc.m_pParameter = parameter;
  return true;
}

void KorParamAccess::EmptyDesc(ParameterDesc& desc) {
  KorParamFreeText(desc.m_pszName);
  KorParamFreeText(desc.m_pszComment);
  desc.m_pszName = 0;
  desc.m_pszComment = 0;
  delete desc.m_pParameter;
  desc.m_pParameter = 0;
}

ParameterDesc::ParameterDesc(long id, char* name, ParameterType type, char* comment)
    : m_pszName(KorParamCopyText(name)), m_pszComment(KorParamCopyText(comment)),
      m_lId(KorParamClamp32(id)), m_pParameter(KorParamAccess::Create(type)) {}

ParameterDesc::ParameterDesc(long id, char* name, long lower, long upper, char* comment)
    : m_pszName(KorParamCopyText(name)), m_pszComment(KorParamCopyText(comment)),
      m_lId(KorParamClamp32(id)), m_pParameter(new (std::nothrow) ParameterSubRange(lower, upper)) {}

ParameterDesc::ParameterDesc(long id, char* name, float lower, float upper, char* comment)
    : m_pszName(KorParamCopyText(name)), m_pszComment(KorParamCopyText(comment)),
      m_lId(KorParamClamp32(id)),
      m_pParameter(new (std::nothrow) ParameterSubRangeReal(lower, upper)) {}

ParameterDesc::ParameterDesc(long id, char* name, double lower, double upper, char* comment)
    : m_pszName(KorParamCopyText(name)), m_pszComment(KorParamCopyText(comment)),
      m_lId(KorParamClamp32(id)),
      m_pParameter(new (std::nothrow) ParameterSubRangeLReal(lower, upper)) {}

ParameterDesc::ParameterDesc(long id, char* name, ParameterEnum* values, char* comment)
    : m_pszName(KorParamCopyText(name)), m_pszComment(KorParamCopyText(comment)),
      m_lId(KorParamClamp32(id)),
      m_pParameter(values ? static_cast<Parameter*>(values->Duplicate())
                          : static_cast<Parameter*>(new (std::nothrow) ParameterEnum())) {}

// A copy that keeps the table's current index, like every other copy of a descriptor.
ParameterDesc::ParameterDesc(long id, char* name, ParameterDeviceTable* table, char* comment)
    : m_pszName(KorParamCopyText(name)), m_pszComment(KorParamCopyText(comment)),
      m_lId(KorParamClamp32(id)),
      m_pParameter(table ? new (std::nothrow) ParameterDeviceTable(*table)
                         : new (std::nothrow) ParameterDeviceTable()) {}

ParameterDesc::ParameterDesc(const ParameterDesc& other)
    : m_pszName(KorParamCopyText(other.m_pszName)),
      m_pszComment(KorParamCopyText(other.m_pszComment)), m_lId(other.m_lId),
      m_pParameter(other.m_pParameter ? KorParamAccess::Clone(*other.m_pParameter) : 0) {}

ParameterDesc& ParameterDesc::operator=(const ParameterDesc& other) {
  if (&other == this) return *this;
  Parameter* parameter = other.m_pParameter ? KorParamAccess::Clone(*other.m_pParameter) : 0;
  char* name = KorParamCopyText(other.m_pszName);
  char* comment = KorParamCopyText(other.m_pszComment);
  KorParamAccess::EmptyDesc(*this);
  m_pszName = name;
  m_pszComment = comment;
  m_lId = other.m_lId;
  m_pParameter = parameter;
  return *this;
}

ParameterDesc::~ParameterDesc() {
  delete m_pParameter;
  KorParamFreeText(m_pszName);
  KorParamFreeText(m_pszComment);
}

int ParameterDesc::operator==(ParameterDesc& other) {
  if (m_lId != other.m_lId) return 0;
  if (m_pParameter && other.m_pParameter) return *m_pParameter == *other.m_pParameter;
  return !m_pParameter && !other.m_pParameter;
}

int ParameterDesc::operator!=(ParameterDesc& other) { return !(*this == other); }

ParameterDesc* ParameterDesc::Duplicate() { return new (std::nothrow) ParameterDesc(*this); }

unsigned char* ParameterDesc::Save(unsigned char* cursor) { return Save(cursor, 0); }

// One pass: the size field is written last, from what the parts took (exactly GetSize()).
unsigned char* ParameterDesc::Save(unsigned char* cursor, int swap) {
  KorImageWriter writer(cursor + 4, swap);
  writer.PutI32(m_lId);
  writer.PutText(m_pszName);
  writer.PutText(m_pszComment);
  if (m_pParameter)
    writer.SetCursor(m_pParameter->Save(writer.Cursor(), swap));
  else
    writer.PutI32(PT_NONE);
  writer.PatchU32(cursor, static_cast<std::uint32_t>(writer.Cursor() - cursor));
  return writer.Cursor();
}

unsigned char* ParameterDesc::Load(unsigned char* cursor) { return Load(cursor, 0); }

unsigned char* ParameterDesc::Load(unsigned char* cursor, int swap) {
  KorParamAccess::EmptyDesc(*this);
  if (!cursor) return 0;
  KorImageReader reader(cursor, swap);
  // A trusted image fails only when memory runs out.
  return KorParamAccess::ReadDesc(*this, reader) ? reader.Cursor() : 0;
}

unsigned char* ParameterDesc::LoadChecked(unsigned char* cursor, unsigned long length, int swap) {
  KorImageReader reader(cursor, length, swap);
  if (KorParamAccess::ReadDesc(*this, reader)) return reader.Cursor();
  KorParamAccess::EmptyDesc(*this);
  m_lId = -1;
  m_pParameter = KorParamAccess::Create(PT_NONE);
  return 0;
}

unsigned long ParameterDesc::GetSize() {
  return (m_pszName ? std::strlen(m_pszName) : 0) + (m_pszComment ? std::strlen(m_pszComment) : 0) +
         kDescFixedBytes + (m_pParameter ? m_pParameter->GetSize() : kNoParameterBytes);
}

ParameterType ParameterDesc::GetType() { return m_pParameter ? m_pParameter->GetType() : PT_NONE; }

long ParameterDesc::GetId() { return m_lId; }

void ParameterDesc::SetId(long id) { m_lId = KorParamClamp32(id); }

char* ParameterDesc::GetName() { return m_pszName ? m_pszName : KorParamEmptyText(); }

char* ParameterDesc::GetComment() { return m_pszComment ? m_pszComment : KorParamEmptyText(); }

void ParameterDesc::SetName(char* name) {
  if (name == m_pszName) return;
  char* copy = KorParamCopyText(name);
  KorParamFreeText(m_pszName);
  m_pszName = copy;
}

void ParameterDesc::SetComment(char* comment) {
  if (comment == m_pszComment) return;
  char* copy = KorParamCopyText(comment);
  KorParamFreeText(m_pszComment);
  m_pszComment = copy;
}

Parameter* ParameterDesc::GetParameter() { return m_pParameter; }
