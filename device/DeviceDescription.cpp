// DeviceDescription.cpp - one field device: names, GUID, numbers, descriptors and its image.
//
// The descriptor array grows geometrically, and a load builds each descriptor it reads in
// place: loading and copying stay linear in the image size, also for catalogues nested many
// levels deep. A load builds the descriptors it knows the count of side by side in one heap
// block (param/ObjectBlock.h).
#include <korutil/Device.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "device/DeviceAccess.h"
#include "device/DeviceImage.h"
#include "param/ParamAccess.h"
#include "param/ObjectBlock.h"
#include "param/ParamText.h"
#include "platform/PlatformHeap.h"

GUID DeviceDescription::ms_guidEmpty = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

typedef KorDeviceAccess Access;

char* TextOrEmpty(char* text) { return text ? text : KorParamEmptyText(); }

}  // namespace

DeviceDescription::DeviceDescription(char* name, char* projectName, char* instanceName) {
  SetName(name);
  SetProjectName(projectName);
  SetInstanceName(instanceName);
}

DeviceDescription::DeviceDescription(const DeviceDescription& other) {
  *this = const_cast<DeviceDescription&>(other);
}

DeviceDescription::~DeviceDescription() { Clear(); }

// The copy is made aside and then exchanged with this object's contents: `other` may be a
// device nested somewhere inside this one, which the old contents take along when they go.
// A copy that memory ran out for is never kept in part: this object is then left empty, as
// the constructor without names makes it.
const DeviceDescription& DeviceDescription::operator=(DeviceDescription& other) {
  if (&other == this) return *this;
  DeviceDescription copy;
  if (KorDeviceAccess::Copy(copy, other))
    KorDeviceAccess::Swap(*this, copy);
  else
    KorDeviceAccess::Reset(*this);
  return *this;
}

// Null when memory runs out before the whole description is copied.
DeviceDescription* DeviceDescription::Duplicate() {
  DeviceDescription* copy = KorNewExported<DeviceDescription>();
  if (copy && !KorDeviceAccess::Copy(*copy, *this)) {
    delete copy;
    copy = 0;
  }
  return copy;
}

void DeviceDescription::Clear() {
  korblock::EndAll(m_ppParams, m_nCount, (m_nCapacity & korblock::kBlockMark) != 0);
  m_ppParams = 0;
  m_nCount = 0;
  m_nCapacity = 0;
  for (int i = 0; i < Access::kTexts; ++i)
    KorParamRoomFree(Access::Text(*this, i), m_acTextRoom[i]);
}

int DeviceDescription::operator==(DeviceDescription& other) {
  if (std::memcmp(&m_guid, &other.m_guid, sizeof m_guid) != 0) return 0;
  if (m_nCount != other.m_nCount) return 0;
  for (unsigned int i = 0; i < m_nCount; ++i)
    if (!(*m_ppParams[i] == *other.m_ppParams[i])) return 0;
  return 1;
}

int DeviceDescription::operator!=(DeviceDescription& other) { return !(*this == other); }

void DeviceDescription::SetGUID(GUID& guid) { std::memmove(&m_guid, &guid, sizeof m_guid); }
GUID& DeviceDescription::GetGUID() { return m_guid; }
int DeviceDescription::HasGUID() { return std::memcmp(&m_guid, &ms_guidEmpty, sizeof m_guid) != 0; }

void DeviceDescription::SetFlags(unsigned long mask, int on) {
  const unsigned int bits = static_cast<unsigned int>(mask);
  if (on)
    m_dwFlags |= bits;
  else
    m_dwFlags &= ~bits;
}

unsigned long DeviceDescription::GetFlags() { return m_dwFlags; }

int DeviceDescription::GetFlags(unsigned long mask) {
  // A mask with bits beyond the 32 stored ones can never be set in full.
  if (mask > 0xFFFFFFFFul) return 0;
  const unsigned int bits = static_cast<unsigned int>(mask);
  return (m_dwFlags & bits) == bits;
}

void DeviceDescription::SetAddress(unsigned long address) {
  m_dwAddress = static_cast<unsigned int>(address);
}
unsigned long DeviceDescription::GetAddress() { return m_dwAddress; }
void DeviceDescription::SetNumOfDWords(unsigned long count) {
  m_dwNumOfDWords = static_cast<unsigned int>(count);
}
unsigned long DeviceDescription::GetNumOfDWords() { return m_dwNumOfDWords; }

void DeviceDescription::SetName(char* text) { Access::SetText(*this, 0, text); }
void DeviceDescription::SetProjectName(char* text) { Access::SetText(*this, 1, text); }
void DeviceDescription::SetInstanceName(char* text) { Access::SetText(*this, 2, text); }
void DeviceDescription::SetInfoText(char* text) { Access::SetText(*this, 3, text); }
char* DeviceDescription::GetName() { return TextOrEmpty(m_pszName); }
char* DeviceDescription::GetProjectName() { return TextOrEmpty(m_pszProjectName); }
char* DeviceDescription::GetInstanceName() { return TextOrEmpty(m_pszInstanceName); }
char* DeviceDescription::GetInfoText() { return TextOrEmpty(m_pszInfoText); }

unsigned long DeviceDescription::AddParameter(ParameterDesc* desc) {
  if (desc) {
    ParameterDesc* copy = desc->Duplicate();
    if (copy) KorDeviceAccess::Adopt(*this, copy);
  }
  return m_nCount;
}

unsigned long DeviceDescription::GetCount() { return m_nCount; }

ParameterDesc* DeviceDescription::GetParameter(unsigned long index) {
  return index < m_nCount ? m_ppParams[index] : 0;
}

ParameterDesc* DeviceDescription::GetParameterById(long id, ParameterType type) {
  const long storedId = KorParamClamp32(id);  // as SetId stores it
  for (unsigned int i = 0; i < m_nCount; ++i) {
    ParameterDesc* desc = m_ppParams[i];
    if (desc->GetId() == storedId && (type == PT_NONE || desc->GetType() == type)) return desc;
  }
  return 0;
}

ParameterDesc* DeviceDescription::GetParameterByName(char* name, ParameterType type) {
  if (!name) return 0;
  for (unsigned int i = 0; i < m_nCount; ++i) {
    ParameterDesc* desc = m_ppParams[i];
    if (KorParamSameTextNoCase(desc->GetName(), name) &&
        (type == PT_NONE || desc->GetType() == type))
      return desc;
  }
  return 0;
}

ParameterDesc* DeviceDescription::GetParameterByType(ParameterType type, int n) {
  if (n < 0) n = 0;
  for (unsigned int i = 0; i < m_nCount; ++i) {
    ParameterDesc* desc = m_ppParams[i];
    if (desc->GetType() == type && n-- == 0) return desc;
  }
  return 0;
}

unsigned long DeviceDescription::GetSize() { return KorDeviceAccess::DeviceSize(*this); }

// One pass: the size field is written last, from what the parts took (exactly GetSize()).
unsigned char* DeviceDescription::Save(unsigned char* cursor, int swap) {
  return swap ? KorDeviceAccess::SaveDevice<true, false>(*this, cursor)
              : KorDeviceAccess::SaveDevice<false, false>(*this, cursor);
}

unsigned char* DeviceDescription::Save(unsigned char* cursor) { return Save(cursor, 0); }

unsigned char* DeviceDescription::Load(unsigned char* cursor, int swap) {
  Clear();
  if (!cursor) return 0;
  KorImageReader reader(cursor, swap);
  if (!KorDeviceAccess::ReadDevice(*this, reader)) {  // only when memory runs out
    Clear();
    return 0;
  }
  return reader.Cursor();
}

unsigned char* DeviceDescription::Load(unsigned char* cursor) { return Load(cursor, 0); }

unsigned char* DeviceDescription::LoadChecked(unsigned char* cursor, unsigned long length,
                                              int swap) {
  Clear();
  KorImageReader reader(cursor, length, swap);
  if (KorDeviceAccess::ReadDevice(*this, reader)) return reader.Cursor();
  KorDeviceAccess::Reset(*this);
  return 0;
}

// ---- the library's own access ----

bool KorDeviceAccess::Reserve(DeviceDescription& device, unsigned long count) {
  const unsigned int block = device.m_nCapacity & korblock::kBlockMark;
  if (count <= (device.m_nCapacity & ~korblock::kBlockMark)) return true;
  // A list built in one block with its descriptors goes back through ReleaseList.
  const auto release = [block](ParameterDesc** list) { korblock::ReleaseList(list, block != 0); };
  if (!KorResizeArray(device.m_ppParams, device.m_nCount, count, release)) return false;
  device.m_nCapacity = static_cast<unsigned int>(count) | block;
  return true;
}

bool KorDeviceAccess::Adopt(DeviceDescription& device, ParameterDesc* desc) {
  const unsigned int block = device.m_nCapacity & korblock::kBlockMark;
  const auto release = [block](ParameterDesc** list) { korblock::ReleaseList(list, block != 0); };
  const std::uint32_t capacity = KorGrowArray(device.m_ppParams, device.m_nCount,
                                              device.m_nCapacity & ~korblock::kBlockMark, release);
  if (!capacity) {
    delete desc;
    return false;
  }
  device.m_nCapacity = capacity | block;
  device.m_ppParams[device.m_nCount++] = desc;
  return true;
}

bool KorDeviceAccess::Copy(DeviceDescription& to, DeviceDescription& from) {
  to.m_nReserved = from.m_nReserved;
  to.m_guid = from.m_guid;
  to.m_dwFlags = from.m_dwFlags;
  to.m_dwAddress = from.m_dwAddress;
  to.m_dwNumOfDWords = from.m_dwNumOfDWords;
  for (int i = 0; i < kTexts; ++i)
    if (!SetText(to, i, Text(from, i))) return false;
  Reserve(to, from.m_nCount);
  for (unsigned int i = 0; i < from.m_nCount; ++i) {
    ParameterDesc* desc = from.m_ppParams[i]->Duplicate();
    if (!desc) return false;
    if (!KorParamAccess::CopiedWhole(*desc, *from.m_ppParams[i])) {
      delete desc;
      return false;
    }
    if (!Adopt(to, desc)) return false;
  }
  return true;
}

void KorDeviceAccess::Swap(DeviceDescription& a, DeviceDescription& b) {
  std::swap(a.m_nReserved, b.m_nReserved);
  std::swap(a.m_guid, b.m_guid);
  std::swap(a.m_dwFlags, b.m_dwFlags);
  std::swap(a.m_dwAddress, b.m_dwAddress);
  for (int i = 0; i < kTexts; ++i)
    KorParamRoomSwap(Text(a, i), a.m_acTextRoom[i], Text(b, i), b.m_acTextRoom[i],
                     sizeof a.m_acTextRoom[i]);
  std::swap(a.m_nCount, b.m_nCount);
  std::swap(a.m_dwNumOfDWords, b.m_dwNumOfDWords);
  std::swap(a.m_ppParams, b.m_ppParams);
  std::swap(a.m_nCapacity, b.m_nCapacity);
}

char*& KorDeviceAccess::Text(DeviceDescription& device, int index) {
  switch (index) {
    case 0:
      return device.m_pszName;
    case 1:
      return device.m_pszProjectName;
    case 2:
      return device.m_pszInstanceName;
    default:
      return device.m_pszInfoText;
  }
}

bool KorDeviceAccess::SetText(DeviceDescription& device, int index, const char* text) {
  return KorParamRoomSet(Text(device, index), device.m_acTextRoom[index],
                         sizeof device.m_acTextRoom[index], text);
}

bool KorDeviceAccess::SetText(DeviceDescription& device, int index, const char* text,
                              std::size_t length) {
  return KorParamRoomSet(Text(device, index), device.m_acTextRoom[index],
                         sizeof device.m_acTextRoom[index], text, length);
}

void KorDeviceAccess::Reset(DeviceDescription& device) {
  device.Clear();
  device.m_nReserved = 0;
  device.m_guid = DeviceDescription::ms_guidEmpty;
  device.m_dwFlags = 0;
  device.m_dwAddress = 0;
  device.m_dwNumOfDWords = 0;
}

bool KorDeviceAccess::ReadDevice(DeviceDescription& device, KorImageReader& reader) {
  unsigned char* const start = reader.Cursor();
  std::uint32_t size;
  if (!reader.GetU32(size)) return false;
  // A checked reader holds the description to the size it states: no field may reach past
  // it, and the image must end exactly there.
  unsigned char* outerEnd = 0;
  if (reader.Checked()) {
    if (size < kMinDeviceImage) {
      reader.Fail();
      return false;
    }
    outerEnd = reader.Limit(size - 4);
    if (reader.Failed()) return false;
  }

  std::int32_t reserved;
  GUID guid;
  std::uint32_t flags, address, dwords, count;
  const char* texts[kTexts];
  std::size_t lengths[kTexts];
  if (!reader.GetI32(reserved) || !reader.GetField(&guid, sizeof guid) || !reader.GetU32(flags) ||
      !reader.GetU32(address) || !reader.GetU32(dwords))
    return false;
  for (int i = 0; i < kTexts; ++i)
    if (!reader.GetText(texts[i], lengths[i])) return false;
  if (!reader.GetU32(count) || !reader.CanHold(count, kMinDescImage)) return false;

  device.m_nReserved = reserved;
  device.m_guid = guid;
  device.m_dwFlags = flags;
  device.m_dwAddress = address;
  device.m_dwNumOfDWords = dwords;
  // A text that could not be copied fails the read (out of memory), not a device without it.
  for (int i = 0; i < kTexts; ++i)
    if (!SetText(device, i, texts[i], lengths[i])) return false;

  // A checked count fits the image, so room is made for all of it; a trusted count may be
  // anything, so room is made ahead for a handful only (more grows as they come).
  // Those descriptors are built in one block with the list (their PT_NONE parameters need
  // no heap); any further ones of a trusted image come one block each.
  const std::uint32_t kTrustedAhead = 16;
  const std::uint32_t inBlock = reader.Checked() || count <= kTrustedAhead ? count : 0;
  if (inBlock) {
    ParameterDesc** list = korblock::Allocate<ParameterDesc>(inBlock);
    if (!list) return false;
    device.m_ppParams = list;  // the caller cleared the description: no list to release
    device.m_nCapacity = inBlock;
  } else if (!Reserve(device, count < kTrustedAhead ? count : kTrustedAhead)) {
    return false;
  }
  ParameterDesc** const list = device.m_ppParams;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i < inBlock) {
      ParameterDesc* desc = new (korblock::Slot(list, inBlock, i)) ParameterDesc;
      if (!KorParamAccess::ReadDesc(*desc, reader)) {
        desc->~ParameterDesc();
        return false;  // Clear ends those built before it, and the block
      }
      list[device.m_nCount++] = desc;
      korblock::SetBuilt(list, inBlock, i + 1);
      device.m_nCapacity |= korblock::kBlockMark;
      continue;
    }
    ParameterDesc* desc = KorNewExported<ParameterDesc>();
    if (!desc) return false;
    if (!KorParamAccess::ReadDesc(*desc, reader)) {
      delete desc;
      return false;
    }
    if (!Adopt(device, desc)) return false;
  }

  if (reader.Checked()) {
    if (reader.Cursor() != start + size) {
      reader.Fail();
      return false;
    }
    reader.Restore(outerEnd);
  }
  return true;
}
