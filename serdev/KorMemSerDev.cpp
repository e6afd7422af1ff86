// KorMemSerDev.cpp - the device over a caller's memory block of fixed capacity.
#include <korutil/KorSerDev.h>

#include <cstring>

#include "serdev/MemRecordReader.h"
#include "serdev/SerDevKey.h"
#include "serdev/SerDevStore.h"

KorMemSerDev::KorMemSerDev(char* block, long capacity, long defined) : m_pBlock(block) {
  m_lReadPos = 0;
  m_status = SDERR_OK;
  if (capacity < 0 || capacity > kKorSerDevMaxPos || defined < 0 || defined > capacity ||
      (!block && capacity > 0)) {
    // Refused: a device that holds nothing and takes nothing.
    m_pBlock = nullptr;
    capacity = 0;
    defined = 0;
    m_status = SDERR_IO;
  }
  m_lMaxSize = static_cast<int32_t>(capacity);
  m_lDefinedSize = static_cast<int32_t>(defined);
  m_lWritePos = static_cast<int32_t>(defined);
}

KorMemSerDev::KorMemSerDev(const KorMemSerDev& other) : KorSerDev(other), m_pBlock(other.m_pBlock) {}

KorMemSerDev& KorMemSerDev::operator=(const KorMemSerDev& other) {
  KorSerDev::operator=(other);
  m_pBlock = other.m_pBlock;
  return *this;
}

KorMemSerDev::~KorMemSerDev() {}

namespace {

// Stores `count` bytes at `pos`, scrambled when `encoding` is set.
void Store(char* block, int32_t pos, const char* data, long count, int encoding) {
  if (count > 0) KorSerDevCopy(block + pos, data, static_cast<std::size_t>(count), static_cast<uint32_t>(pos), encoding);
}

}  // namespace

// A write that fits, up to the last byte of the block, succeeds; one that would pass the
// capacity stores what fits and reports SDERR_FULL with 0.
long KorMemSerDev::PutBlock(char* block, long count) {
  if (count < 0 || (count > 0 && !block)) {
    m_status = SDERR_IO;
    return 0;
  }
  const int64_t end = static_cast<int64_t>(m_lWritePos) + count;
  if (end <= m_lMaxSize) {
    Store(m_pBlock, m_lWritePos, block, count, m_nEncoding);
    m_lWritePos = static_cast<int32_t>(end);
    if (m_lWritePos > m_lDefinedSize) m_lDefinedSize = m_lWritePos;
    m_status = SDERR_OK;
    return count;
  }
  m_status = SDERR_FULL;
  Store(m_pBlock, m_lWritePos, block, m_lMaxSize - m_lWritePos, m_nEncoding);
  m_lDefinedSize = m_lMaxSize;
  m_lWritePos = m_lMaxSize;
  return 0;
}

long KorMemSerDev::GetBlock(char* block, long count) {
  if (count < 0 || (count > 0 && !block)) {
    m_status = SDERR_IO;
    return 0;
  }
  if (m_lReadPos >= m_lDefinedSize) {
    m_status = SDERR_EOF;
    return 0;
  }
  const long left = m_lDefinedSize - m_lReadPos;
  const long m = count < left ? count : left;
  if (m > 0)
    KorSerDevCopy(block, m_pBlock + m_lReadPos, static_cast<std::size_t>(m), static_cast<uint32_t>(m_lReadPos),
                  m_nEncoding);
  m_lReadPos += static_cast<int32_t>(m);
  m_status = m == count ? SDERR_OK : SDERR_EOF;
  return m;
}

// A record whose CR LF does not fit keeps the text (and a CR that fits): result the text
// length, SDERR_FULL. A record ending exactly at the capacity is whole: SDERR_OK.
long KorMemSerDev::PutString(char* text) {
  if (!text) text = const_cast<char*>("");
  const std::size_t length = std::strlen(text);
  const int64_t room = m_lMaxSize - m_lWritePos;
  if (static_cast<int64_t>(length) > room) {
    Store(m_pBlock, m_lWritePos, text, static_cast<long>(room), m_nEncoding);
    m_lDefinedSize = m_lWritePos = m_lMaxSize;
    m_status = SDERR_FULL;
    return 0;
  }
  const long len = static_cast<long>(length);
  Store(m_pBlock, m_lWritePos, text, len, m_nEncoding);
  m_lWritePos += static_cast<int32_t>(len);
  if (static_cast<int64_t>(m_lWritePos) + 2 > m_lMaxSize) {
    Store(m_pBlock, m_lWritePos, lpszDelimiterString, m_lMaxSize - m_lWritePos, m_nEncoding);
    m_lDefinedSize = m_lWritePos = m_lMaxSize;
    m_status = SDERR_FULL;
    return len;
  }
  Store(m_pBlock, m_lWritePos, lpszDelimiterString, 2, m_nEncoding);
  m_lWritePos += 2;
  if (m_lWritePos > m_lDefinedSize) m_lDefinedSize = m_lWritePos;
  m_status = SDERR_OK;
  return len + 2;
}

long KorMemSerDev::GetString(char* buffer, long size) {
  if (size < 1 || !buffer) {
    m_status = SDERR_IO;
    return 0;
  }
  if (m_lReadPos >= m_lDefinedSize) {
    m_status = SDERR_EOF;
    return 0;
  }
  return KorSerDevReadMemRecord(m_pBlock, m_lDefinedSize, m_lReadPos, m_nEncoding, buffer, size, m_status);
}
