// KorMemSerDev.cpp - the device over a caller's memory block of fixed capacity.
#include <korutil/KorSerDev.h>

#include <cstring>

#include "serdev/SerDevBook.h"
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

KorMemSerDev::KorMemSerDev(const KorMemSerDev& other)
    : KorSerDev(other), m_pBlock(other.m_pBlock) {}

KorMemSerDev& KorMemSerDev::operator=(const KorMemSerDev& other) {
  KorSerDev::operator=(other);
  m_pBlock = other.m_pBlock;
  return *this;
}

KorMemSerDev::~KorMemSerDev() {}

namespace {

// Stores `count` bytes at `pos`, scrambled when `encoding` is set.
void Store(char* block, int32_t pos, const char* data, long count, int encoding) {
  if (count > 0)
    KorSerDevCopy(block + pos, data, static_cast<std::size_t>(count), static_cast<uint32_t>(pos),
                  encoding);
}

}  // namespace

// A write that fits, up to the last byte of the block, succeeds; one that would pass the
// capacity stores what fits and reports SDERR_FULL with 0.
long KorMemSerDev::PutBlock(char* block, long count) {
  if (!KorSerDevBook::BlockArguments(*this, block, count)) return 0;
  const int64_t room = m_lMaxSize - m_lWritePos;
  if (count > room) {
    Store(m_pBlock, m_lWritePos, block, static_cast<long>(room), m_nEncoding);
    KorSerDevBook::Filled(*this);
    return KorSerDevBook::Finish(*this, SDERR_FULL);
  }
  Store(m_pBlock, m_lWritePos, block, count, m_nEncoding);
  KorSerDevBook::Wrote(*this, count);
  m_status = SDERR_OK;
  return count;
}

long KorMemSerDev::GetBlock(char* block, long count) {
  if (!KorSerDevBook::BlockArguments(*this, block, count) || KorSerDevBook::AtEnd(*this)) return 0;
  return KorSerDevBook::ReadMemBlock(*this, m_pBlock, block, count);
}

// A record whose CR LF does not fit keeps the text (and a CR that fits): result the text
// length, SDERR_FULL. A record ending exactly at the capacity is whole: SDERR_OK.
long KorMemSerDev::PutString(char* text) {
  if (!text) text = const_cast<char*>("");
  const std::size_t length = std::strlen(text);
  const int64_t room = m_lMaxSize - m_lWritePos;
  if (static_cast<int64_t>(length) > room) {
    Store(m_pBlock, m_lWritePos, text, static_cast<long>(room), m_nEncoding);
    KorSerDevBook::Filled(*this);
    return KorSerDevBook::Finish(*this, SDERR_FULL);
  }
  const long len = static_cast<long>(length);
  Store(m_pBlock, m_lWritePos, text, len, m_nEncoding);
  if (static_cast<int64_t>(len) + 2 > room) {
    Store(m_pBlock, m_lWritePos + len, lpszDelimiterString, static_cast<long>(room - len),
          m_nEncoding);
    KorSerDevBook::Filled(*this);
    m_status = SDERR_FULL;
    return len;
  }
  Store(m_pBlock, m_lWritePos + len, lpszDelimiterString, 2, m_nEncoding);
  KorSerDevBook::Wrote(*this, len + 2);
  m_status = SDERR_OK;
  return len + 2;
}

long KorMemSerDev::GetString(char* buffer, long size) {
  if (!KorSerDevBook::RecordBuffer(*this, buffer, size) || KorSerDevBook::AtEnd(*this)) return 0;
  return KorSerDevBook::ReadMemRecord(*this, m_pBlock, buffer, size);
}
