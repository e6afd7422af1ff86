// GUIDList.cpp - a growable list of GUIDs kept by value.
//
// The array grows by doubling rather than by one slot per addition; what callers see (the
// order, the count, Get and Find) is the same. Pointers from Get are not kept across changes.
#include <korutil/Device.h>

#include <cstring>

#include "platform/PlatformHeap.h"

namespace {

const int kFirstCapacity = 4;

GUID* NewArray(int entries) {
  return static_cast<GUID*>(KorPlatformHeap().allocate(static_cast<std::size_t>(entries) * sizeof(GUID)));
}

}  // namespace

GUIDList::GUIDList() : m_nCount(0), m_pGUIDs(0), m_nCapacity(0) {}

GUIDList::GUIDList(const GUIDList& other) : m_nCount(0), m_pGUIDs(0), m_nCapacity(0) { *this = other; }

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
  if (m_nCount == m_nCapacity) {
    if (m_nCapacity > 0x3FFFFFFF / static_cast<int>(sizeof(GUID))) return;  // cannot grow further
    const int capacity = m_nCapacity ? m_nCapacity * 2 : kFirstCapacity;
    GUID* grown = NewArray(capacity);
    if (!grown) return;  // out of memory: the list stays as it was
    if (m_nCount > 0) std::memcpy(grown, m_pGUIDs, static_cast<std::size_t>(m_nCount) * sizeof(GUID));
    KorPlatformHeap().release(m_pGUIDs);
    m_pGUIDs = grown;
    m_nCapacity = capacity;
  }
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
