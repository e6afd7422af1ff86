// KorHeapSerDev.cpp - the transfers of the devices that keep their stream in a movable block.
//
// The block is locked for one transfer at a time. It is resized to the end of a write that
// passes the data of every sharer, never below it, so a copy sharing it never loses bytes.
#include <korutil/KorSerDev.h>

#include <cstring>

#include "serdev/SerDevBook.h"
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
  KorSerDevShareInstead(m_pStore, other.m_pStore);
  KorSerDev::operator=(other);
  return *this;
}

KorHeapSerDev::~KorHeapSerDev() { KorSerDevRelease(m_pStore); }

void* KorHeapSerDev::GetHandle() { return m_pStore ? m_pStore->block : nullptr; }

namespace {

// Locks the shared block for one transfer; null (status SDERR_IO) when it cannot.
char* Lock(KorHeapSerDev& dev, KorSerDevHeapStore* store) {
  char* data = store ? static_cast<char*>(KorPlatformMemory().lock(store->block)) : nullptr;
  if (!data) KorSerDevBook::Finish(dev, SDERR_IO);
  return data;
}

// Makes room for a write ending at `end`: false (status SDERR_IO) when the store is missing
// or read-only, the end passes the largest position or the block cannot grow.
bool Writable(KorHeapSerDev& dev, KorSerDevHeapStore* store, int64_t end) {
  if (store && !store->readOnly && end <= kKorSerDevMaxPos && Reserve(store, end)) return true;
  KorSerDevBook::Finish(dev, SDERR_IO);
  return false;
}

// Books a write of `count` bytes that was stored: positions, the store's extent, SDERR_OK.
long Wrote(KorHeapSerDev& dev, KorSerDevHeapStore* store, long count) {
  const int32_t defined = KorSerDevBook::Wrote(dev, count);
  if (defined > store->extent) store->extent = defined;
  KorSerDevBook::Finish(dev, SDERR_OK);
  return count;
}

}  // namespace

// A write of 0 bytes changes nothing, not even the status.
long KorHeapSerDev::PutBlock(char* block, long count) {
  if (count == 0 || !KorSerDevBook::BlockArguments(*this, block, count)) return 0;
  const int64_t end = static_cast<int64_t>(m_lWritePos) + count;
  if (!Writable(*this, m_pStore, end)) return 0;
  char* data = Lock(*this, m_pStore);
  if (!data) return 0;
  m_pStore->changed = 1;
  Store(data, m_lWritePos, block, static_cast<std::size_t>(count), m_nEncoding);
  KorPlatformMemory().unlock(m_pStore->block);
  return Wrote(*this, m_pStore, count);
}

// A read of 0 bytes changes nothing, not even the status.
long KorHeapSerDev::GetBlock(char* block, long count) {
  if (count == 0 || !KorSerDevBook::BlockArguments(*this, block, count)) return 0;
  if (!m_pStore) return KorSerDevBook::Finish(*this, SDERR_IO);
  if (KorSerDevBook::AtEnd(*this)) return 0;
  const char* data = Lock(*this, m_pStore);
  if (!data) return 0;
  const long m = KorSerDevBook::ReadMemBlock(*this, data, block, count);
  KorPlatformMemory().unlock(m_pStore->block);
  return m;
}

long KorHeapSerDev::PutString(char* text) {
  if (!text) text = const_cast<char*>("");
  const std::size_t len = std::strlen(text);
  const int64_t end = static_cast<int64_t>(m_lWritePos) + static_cast<int64_t>(len) + 2;
  if (!Writable(*this, m_pStore, end)) return 0;
  char* data = Lock(*this, m_pStore);
  if (!data) return 0;
  m_pStore->changed = 1;
  Store(data, m_lWritePos, text, len, m_nEncoding);
  Store(data, static_cast<int32_t>(m_lWritePos + len), lpszDelimiterString, 2, m_nEncoding);
  KorPlatformMemory().unlock(m_pStore->block);
  return Wrote(*this, m_pStore, static_cast<long>(len) + 2);
}

// At the end of the data the buffer is left untouched.
long KorHeapSerDev::GetString(char* buffer, long size) {
  if (!KorSerDevBook::RecordBuffer(*this, buffer, size) || KorSerDevBook::AtEnd(*this)) return 0;
  const char* data = Lock(*this, m_pStore);
  if (!data) return 0;
  const long r = KorSerDevBook::ReadMemRecord(*this, data, buffer, size);
  KorPlatformMemory().unlock(m_pStore->block);
  return r;
}
