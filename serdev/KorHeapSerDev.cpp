// KorHeapSerDev.cpp - the transfers of the devices that keep their stream in a movable block.
//
// The block is locked for one transfer at a time. It is resized to the end of a write that
// passes the data of every sharer, never below it, so a copy sharing it never loses bytes.
#include <korutil/KorSerDev.h>

#include <cstring>

#include "serdev/MemRecordReader.h"
#include "serdev/SerDevKey.h"
#include "serdev/SerDevStore.h"

namespace {

// Makes the block hold at least `end` bytes; new bytes are zero. False when it cannot grow.
// No sharer's data pass the store's extent, so a write that passes it makes the block end
// exactly where the write ends (a first write of 1 to 3 bytes shrinks the initial 4-byte
// block); a write inside the extent never resizes, so no sharer loses data.
bool Reserve(KorSerDevHeapStore* store, int64_t end) {
  if (end <= store->extent || end == static_cast<int64_t>(store->size)) return true;
  KorMemory block = KorPlatformMemory().resize(store->block, static_cast<std::size_t>(end));
  if (!block) return false;
  store->block = block;
  store->size = static_cast<std::size_t>(end);
  return true;
}

// Stores `count` bytes at `pos`, scrambled when `encoding` is set.
void Store(char* data, int32_t pos, const char* source, std::size_t count, int encoding) {
  KorSerDevCopy(data + pos, source, count, static_cast<uint32_t>(pos), encoding);
}

}  // namespace

KorHeapSerDev::KorHeapSerDev() : m_pStore(nullptr) {}

KorHeapSerDev::KorHeapSerDev(const KorHeapSerDev& other)
    : KorSerDev(other), m_pStore(KorSerDevShare(other.m_pStore)) {}

KorHeapSerDev& KorHeapSerDev::operator=(const KorHeapSerDev& other) {
  if (m_pStore != other.m_pStore) {
    KorSerDevHeapStore* old = m_pStore;
    m_pStore = KorSerDevShare(other.m_pStore);
    KorSerDevRelease(old);
  }
  KorSerDev::operator=(other);
  return *this;
}

KorHeapSerDev::~KorHeapSerDev() { KorSerDevRelease(m_pStore); }

void* KorHeapSerDev::GetHandle() { return m_pStore ? m_pStore->block : nullptr; }

// A write of 0 bytes changes nothing, not even the status.
long KorHeapSerDev::PutBlock(char* block, long count) {
  if (count == 0) return 0;
  const int64_t end = static_cast<int64_t>(m_lWritePos) + count;
  if (count < 0 || !block || !m_pStore || m_pStore->readOnly || end > kKorSerDevMaxPos ||
      !Reserve(m_pStore, end)) {
    m_status = SDERR_IO;
    return 0;
  }
  char* data = static_cast<char*>(KorPlatformMemory().lock(m_pStore->block));
  if (!data) {
    m_status = SDERR_IO;
    return 0;
  }
  m_pStore->changed = 1;
  Store(data, m_lWritePos, block, static_cast<std::size_t>(count), m_nEncoding);
  KorPlatformMemory().unlock(m_pStore->block);
  m_lWritePos = static_cast<int32_t>(end);
  if (m_lWritePos > m_lDefinedSize) m_lDefinedSize = m_lWritePos;
  if (m_lDefinedSize > m_pStore->extent) m_pStore->extent = m_lDefinedSize;
  m_status = SDERR_OK;
  return count;
}

long KorHeapSerDev::GetBlock(char* block, long count) {
  if (count == 0) return 0;
  if (count < 0 || !block || !m_pStore) {
    m_status = SDERR_IO;
    return 0;
  }
  if (m_lReadPos >= m_lDefinedSize) {
    m_status = SDERR_EOF;
    return 0;
  }
  const char* data = static_cast<const char*>(KorPlatformMemory().lock(m_pStore->block));
  if (!data) {
    m_status = SDERR_IO;
    return 0;
  }
  const long left = m_lDefinedSize - m_lReadPos;
  const long m = count < left ? count : left;
  KorSerDevCopy(block, data + m_lReadPos, static_cast<std::size_t>(m), static_cast<uint32_t>(m_lReadPos),
                m_nEncoding);
  KorPlatformMemory().unlock(m_pStore->block);
  m_lReadPos += static_cast<int32_t>(m);
  m_status = m == count ? SDERR_OK : SDERR_EOF;
  return m;
}

long KorHeapSerDev::PutString(char* text) {
  if (!text) text = const_cast<char*>("");
  const std::size_t len = std::strlen(text);
  const int64_t end = static_cast<int64_t>(m_lWritePos) + static_cast<int64_t>(len) + 2;
  if (!m_pStore || m_pStore->readOnly || end > kKorSerDevMaxPos || !Reserve(m_pStore, end)) {
    m_status = SDERR_IO;
    return 0;
  }
  char* data = static_cast<char*>(KorPlatformMemory().lock(m_pStore->block));
  if (!data) {
    m_status = SDERR_IO;
    return 0;
  }
  m_pStore->changed = 1;
  Store(data, m_lWritePos, text, len, m_nEncoding);
  Store(data, static_cast<int32_t>(m_lWritePos + len), lpszDelimiterString, 2, m_nEncoding);
  KorPlatformMemory().unlock(m_pStore->block);
  m_lWritePos = static_cast<int32_t>(end);
  if (m_lWritePos > m_lDefinedSize) m_lDefinedSize = m_lWritePos;
  if (m_lDefinedSize > m_pStore->extent) m_pStore->extent = m_lDefinedSize;
  m_status = SDERR_OK;
  return static_cast<long>(len) + 2;
}

// At the end of the data the buffer is left untouched.
long KorHeapSerDev::GetString(char* buffer, long size) {
  if (size < 1 || !buffer) {
    m_status = SDERR_IO;
    return 0;
  }
  if (m_lReadPos >= m_lDefinedSize) {
    m_status = SDERR_EOF;
    return 0;
  }
  const char* data = m_pStore ? static_cast<const char*>(KorPlatformMemory().lock(m_pStore->block)) : nullptr;
  if (!data) {
    m_status = SDERR_IO;
    return 0;
  }
  long r = KorSerDevReadMemRecord(data, m_lDefinedSize, m_lReadPos, m_nEncoding, buffer, size, m_status);
  KorPlatformMemory().unlock(m_pStore->block);
  return r;
}
