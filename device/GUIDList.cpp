// GUIDList.cpp - a growable list of GUIDs kept by value.
//
// The array grows by doubling (KorGrowArray). Pointers from Get are not kept across changes.
#include <korutil/Device.h>

#include <cstring>

#include "platform/PlatformHeap.h"

namespace {

GUID* NewArray(int entries) {
  return static_cast<GUID*>(
      KorPlatformHeap().allocate(static_cast<std::size_t>(entries) * sizeof(GUID)));
}

}  // namespace

GUIDList::GUIDList() : m_nCount(0), m_pGUIDs(0), m_nCapacity(0) {}

GUIDList::GUIDList(const GUIDList& other) : m_nCount(0), m_pGUIDs(0), m_nCapacity(0) {
  *this = other;
}

GUIDList::~GUIDList() { Clear(); }

GUIDList& GUIDList::operator=(const GUIDList& other) {
  if (&other == this) return *this;
  Clear();
  if (other.m_nCount > 0) {
    m_pGUIDs = NewArray(other.m_nCount);
    if (!m_pGUIDs) return *this;  // out of memory: the list is left empty
    std::memcpy(m_pGUIDs, other.m_pGUIDs, static_cast<std::size_t>(other.m_nCount) * sizeof(GUID));
    m_nCount = m_nCapacity = other.m_nCount;
  }
  return *this;
}

void GUIDList::Clear() {
  KorPlatformHeap().release(m_pGUIDs);
  m_pGUIDs = 0;
  m_nCount = m_nCapacity = 0;
}

void GUIDList::Add(GUID& guid) {
  // Copied first: `guid` may be an entry of this very list, and growing releases the array.
  const GUID copy = guid;
  const std::uint32_t capacity = KorGrowArray(m_pGUIDs, static_cast<std::uint32_t>(m_nCount),
                                              static_cast<std::uint32_t>(m_nCapacity));
  if (!capacity) return;  // out of memory: the list stays as it was
  m_nCapacity = static_cast<int>(capacity);
  m_pGUIDs[m_nCount++] = copy;
}

void GUIDList::Add(char* text) {
  GUID guid;
  std::memset(&guid, 0, sizeof guid);
  KorUtilStringToGUID(text, &guid);
  Add(guid);
}

int GUIDList::GetCount() { return m_nCount; }

GUID* GUIDList::Get(int index) {
  if (index < 0 || index >= m_nCount) return 0;
  return &m_pGUIDs[index];
}

int GUIDList::Find(GUID& guid) {
  for (int i = 0; i < m_nCount; ++i)
    if (std::memcmp(&m_pGUIDs[i], &guid, sizeof(GUID)) == 0) return i;
  return -1;
}
