// DeviceTable.cpp - an ordered collection of owned device descriptions and its image.
//
// The device array grows geometrically instead of by one slot per addition, and a load
// adopts each description it reads instead of reading it into a temporary and copying it;
// what callers see is the same, and loading and building stay linear in the device count.
#include <korutil/Device.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "device/DeviceAccess.h"
#include "device/DeviceImage.h"
#include "param/ParamText.h"
#include "platform/PlatformHeap.h"

namespace {

// Whether a device's text equals a wanted one (ASCII case ignored); a null wanted text
// matches anything.
bool NameMatches(char* have, const char* want) {
  return !want || KorParamSameTextNoCase(have, want);
}

}  // namespace

DeviceTable::DeviceTable() {}

DeviceTable::DeviceTable(const DeviceTable& other) { *this = const_cast<DeviceTable&>(other); }

DeviceTable::~DeviceTable() { Clear(); }

// The copy is made aside and then exchanged with this table's contents: `other` may be a
// table nested inside one of this table's devices, which the old contents take along.
// A copy that memory ran out for is never kept in part: this table is then emptied (Clear).
const DeviceTable& DeviceTable::operator=(DeviceTable& other) {
  if (&other == this) return *this;
  DeviceTable copy;
  if (KorDeviceAccess::Copy(copy, other))
    KorDeviceAccess::Swap(*this, copy);
  else
    Clear();
  return *this;
}

// Null when memory runs out before the whole table is copied.
DeviceTable* DeviceTable::Duplicate() {
  DeviceTable* copy = KorNewExported<DeviceTable>();
  if (copy && !KorDeviceAccess::Copy(*copy, *this)) {
    delete copy;
    copy = 0;
  }
  return copy;
}

void DeviceTable::Clear() {
  for (unsigned int i = 0; i < m_nCount; ++i) delete m_ppDevices[i];
  KorPlatformHeap().release(m_ppDevices);
  m_ppDevices = 0;
  m_nCount = 0;
  m_nCapacity = 0;
}

unsigned long DeviceTable::AddDevice(DeviceDescription* device) {
  if (!device) return m_nCount;
  DeviceDescription* copy = device->Duplicate();
  if (!copy || !KorDeviceAccess::Adopt(*this, copy)) return m_nCount;
  return m_nCount - 1;
}

unsigned long DeviceTable::GetCount() { return m_nCount; }

DeviceDescription* DeviceTable::GetDevice(unsigned long index) {
  return index < m_nCount ? m_ppDevices[index] : 0;
}

DeviceDescription* DeviceTable::GetDevice(char* name, char* projectName, char* instanceName) {
  return GetDevice(FindDevice(name, projectName, instanceName));
}

DeviceDescription* DeviceTable::GetDevice(GUID& guid, char* projectName, char* instanceName) {
  return GetDevice(FindDevice(guid, projectName, instanceName));
}

unsigned long DeviceTable::FindDevice(char* name, char* projectName, char* instanceName) {
  if (!name) return 0xFFFFFFFFul;
  for (unsigned int i = 0; i < m_nCount; ++i) {
    DeviceDescription* device = m_ppDevices[i];
    if (NameMatches(device->GetName(), name) &&
        NameMatches(device->GetProjectName(), projectName) &&
        NameMatches(device->GetInstanceName(), instanceName))
      return i;
  }
  return m_nCount;
}

unsigned long DeviceTable::FindDevice(GUID& guid, char* projectName, char* instanceName) {
  for (unsigned int i = 0; i < m_nCount; ++i) {
    DeviceDescription* device = m_ppDevices[i];
    if (std::memcmp(&device->GetGUID(), &guid, sizeof(GUID)) == 0 &&
        NameMatches(device->GetProjectName(), projectName) &&
        NameMatches(device->GetInstanceName(), instanceName))
      return i;
  }
  return m_nCount;
}

unsigned long DeviceTable::FindDevice(DeviceDescription* device) {
  for (unsigned int i = 0; i < m_nCount; ++i)
    if (m_ppDevices[i] == device) return i;
  return m_nCount;
}

unsigned long DeviceTable::FindDeviceByDescription(DeviceDescription* device) {
  for (unsigned int i = 0; i < m_nCount; ++i)
    if (m_ppDevices[i] == device || (device && *device == *m_ppDevices[i])) return i;
  return m_nCount;
}

void DeviceTable::RemoveDevice(unsigned long index) {
  if (index >= m_nCount) return;
  std::memmove(m_ppDevices + index, m_ppDevices + index + 1,
               (m_nCount - index - 1) * sizeof(DeviceDescription*));
  --m_nCount;
}

void DeviceTable::RemoveDevice(DeviceDescription* device) { RemoveDevice(FindDevice(device)); }

unsigned long DeviceTable::GetSize() {
  unsigned long size = 8;
  for (unsigned int i = 0; i < m_nCount; ++i) size += KorDeviceAccess::DeviceSize(*m_ppDevices[i]);
  return size;
}

namespace {

// The table's image: reserved word, device count, then the devices in table order.
template <bool Swap>
unsigned char* SaveTable(std::int32_t reserved, DeviceDescription** devices, unsigned int count,
                         unsigned char* cursor) {
  cursor = korimage::Put32<Swap>(cursor, &reserved);
  cursor = korimage::Put32<Swap>(cursor, &count);
  if (!count) return cursor;
  // Every device but the last has the next one's image (44 bytes at least) after it.
  for (unsigned int i = 0; i + 1 < count; ++i)
    cursor = KorDeviceAccess::SaveDevice<Swap, true>(*devices[i], cursor);
  return KorDeviceAccess::SaveDevice<Swap, false>(*devices[count - 1], cursor);
}

}  // namespace

unsigned char* DeviceTable::Save(unsigned char* cursor, int swap) {
  return swap ? SaveTable<true>(m_nReserved, m_ppDevices, m_nCount, cursor)
              : SaveTable<false>(m_nReserved, m_ppDevices, m_nCount, cursor);
}

unsigned char* DeviceTable::Save(unsigned char* cursor) { return Save(cursor, 0); }

unsigned char* DeviceTable::Load(unsigned char* cursor, int swap) {
  Clear();
  if (!cursor) return 0;
  KorImageReader reader(cursor, swap);
  if (!KorDeviceAccess::ReadTable(*this, reader)) {  // only when memory runs out
    Clear();
    return 0;
  }
  return reader.Cursor();
}

unsigned char* DeviceTable::Load(unsigned char* cursor) { return Load(cursor, 0); }

unsigned char* DeviceTable::LoadChecked(unsigned char* cursor, unsigned long length, int swap) {
  Clear();
  KorImageReader reader(cursor, length, swap);
  if (KorDeviceAccess::ReadTable(*this, reader)) return reader.Cursor();
  Clear();
  m_nReserved = 0;
  return 0;
}

// ---- the library's own access ----

bool KorDeviceAccess::Reserve(DeviceTable& table, unsigned long count) {
  if (count <= table.m_nCapacity) return true;
  if (!KorResizeArray(table.m_ppDevices, table.m_nCount, count)) return false;
  table.m_nCapacity = static_cast<unsigned int>(count);
  return true;
}

bool KorDeviceAccess::Copy(DeviceTable& to, DeviceTable& from) {
  to.m_nReserved = from.m_nReserved;
  Reserve(to, from.m_nCount);
  for (unsigned int i = 0; i < from.m_nCount; ++i) {
    to.AddDevice(from.m_ppDevices[i]);
    if (to.m_nCount != i + 1) return false;
  }
  return true;
}

void KorDeviceAccess::Swap(DeviceTable& a, DeviceTable& b) {
  std::swap(a.m_nReserved, b.m_nReserved);
  std::swap(a.m_nCount, b.m_nCount);
  std::swap(a.m_ppDevices, b.m_ppDevices);
  std::swap(a.m_nCapacity, b.m_nCapacity);
}

bool KorDeviceAccess::Adopt(DeviceTable& table, DeviceDescription* device) {
  const std::uint32_t capacity = KorGrowArray(table.m_ppDevices, table.m_nCount, table.m_nCapacity);
  if (!capacity) {
    delete device;
    return false;
  }
  table.m_nCapacity = capacity;
  table.m_ppDevices[table.m_nCount++] = device;
  return true;
}

bool KorDeviceAccess::ReadTable(DeviceTable& table, KorImageReader& reader) {
  if (!reader.Enter()) return false;
  std::int32_t reserved;
  std::uint32_t count;
  bool ok =
      reader.GetI32(reserved) && reader.GetU32(count) && reader.CanHold(count, kMinDeviceImage);
  if (ok) {
    table.m_nReserved = reserved;
    // A checked count fits the image, so room is made for all of it; a trusted count may be
    // anything, so room is made ahead for a few devices only (more grows as they come).
    ok = Reserve(table, reader.Checked() || count < 64 ? count : 64);
    for (std::uint32_t i = 0; ok && i < count; ++i) {
      DeviceDescription* device = KorNewExported<DeviceDescription>();
      if (!device) {
        ok = false;
      } else if (!ReadDevice(*device, reader)) {
        delete device;
        ok = false;
      } else {
        ok = Adopt(table, device);
      }
    }
  }
  reader.Leave();
  return ok;
}
