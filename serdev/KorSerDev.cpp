// KorSerDev.cpp - the device contract: positions, seeks, status, encoding switch and Append,
// and the bookkeeping of every device's transfers.
#include <korutil/KorSerDev.h>

#include <cstddef>

#include "serdev/MemRecordReader.h"
#include "serdev/SerDevBook.h"
#include "serdev/SerDevKey.h"
#include "serdev/SerDevStore.h"

const char KorSerDev::cDelimiter1 = '\r';
const char KorSerDev::cDelimiter2 = '\n';
// Points at a string literal: read-only, so a caller cannot change every record end.
char* const KorSerDev::lpszDelimiterString = const_cast<char*>("\r\n");

KorSerDev::KorSerDev()
    : m_lMaxSize(-1),
      m_lDefinedSize(0),
      m_lReadPos(0),
      m_lWritePos(0),
      m_status(SDERR_OK),
      m_nEncoding(0) {}

KorSerDev::KorSerDev(const KorSerDev& other)
    : m_lMaxSize(other.m_lMaxSize),
      m_lDefinedSize(other.m_lDefinedSize),
      m_lReadPos(other.m_lReadPos),
      m_lWritePos(other.m_lWritePos),
      m_status(other.m_status),
      m_nEncoding(other.m_nEncoding) {}

KorSerDev& KorSerDev::operator=(const KorSerDev& other) {
  m_lMaxSize = other.m_lMaxSize;
  m_lDefinedSize = other.m_lDefinedSize;
  m_lReadPos = other.m_lReadPos;
  m_lWritePos = other.m_lWritePos;
  m_status = other.m_status;
  m_nEncoding = other.m_nEncoding;
  return *this;
}

KorSerDev::~KorSerDev() {}

long KorSerDev::GetMaxSerDev() { return m_lMaxSize; }
long KorSerDev::GetMaxDefinedSerDev() { return m_lDefinedSize; }

char* KorSerDev::GetDelimiterString() {
  static char delimiter[] = "\r\n";
  return delimiter;
}

long KorSerDev::TellRead() { return m_lReadPos; }
long KorSerDev::TellWrite() { return m_lWritePos; }
SDERROR KorSerDev::GetStatus() { return m_status; }

namespace {

// Moves `pos` to `offset` when it lies within 0 .. `defined`; otherwise SDERR_SEEK.
long Seek(int32_t& pos, SDERROR& status, long offset, int32_t defined) {
  if (offset < 0 || offset > defined) {
    status = SDERR_SEEK;
  } else {
    status = SDERR_OK;
    pos = static_cast<int32_t>(offset);
  }
  return pos;
}

}  // namespace

long KorSerDev::SeekRead(long offset) { return Seek(m_lReadPos, m_status, offset, m_lDefinedSize); }
long KorSerDev::SeekWrite(long offset) {
  return Seek(m_lWritePos, m_status, offset, m_lDefinedSize);
}

// The source's status is the only loop condition, and the last (short) chunk is still
// written. Appending a device to itself copies only the data it held on entry, since the
// copy would otherwise keep feeding itself until the store gave out.
long KorSerDev::Append(KorSerDev* source) {
  if (!source) return 0;
  char chunk[2048];
  long total = 0;
  const bool self = source == this;
  const long end = self ? GetMaxDefinedSerDev() : 0;
  while (source->GetStatus() == SDERR_OK) {
    long want = sizeof chunk;
    if (self && end - TellRead() < want) want = end - TellRead() > 0 ? end - TellRead() : 0;
    long n = source->GetBlock(chunk, want);
    if (n < 0 || n > want) break;  // a device that broke its contract
    total += PutBlock(chunk, n);
    if (self && TellRead() >= end) break;
  }
  return total;
}

void KorSerDev::SetEncoding(int encoding) { m_nEncoding = encoding; }

long KorSerDevBook::ReadMemRecord(KorSerDev& dev, const char* data, char* buffer, long size) {
  return KorSerDevReadMemRecord(data, dev.m_lDefinedSize, dev.m_lReadPos, dev.m_nEncoding, buffer,
                                size, dev.m_status);
}
