// KorSerDev.cpp - the device contract: positions, seeks, status, encoding switch and Append.
#include <korutil/KorSerDev.h>

const char KorSerDev::cDelimiter1 = '\r';
const char KorSerDev::cDelimiter2 = '\n';
// Points at a string literal: read-only, so a caller cannot change every record end.
char* const KorSerDev::lpszDelimiterString = const_cast<char*>("\r\n");

KorSerDev::KorSerDev()
    : m_lMaxSize(-1), m_lDefinedSize(0), m_lReadPos(0), m_lWritePos(0), m_status(SDERR_OK),
      m_nEncoding(0) {}

KorSerDev::KorSerDev(const KorSerDev& other)
    : m_lMaxSize(other.m_lMaxSize), m_lDefinedSize(other.m_lDefinedSize),
      m_lReadPos(other.m_lReadPos), m_lWritePos(other.m_lWritePos), m_status(other.m_status),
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

long KorSerDev::SeekRead(long offset) {
  if (offset < 0 || offset > m_lDefinedSize) {
    m_status = SDERR_SEEK;
  } else {
    m_status = SDERR_OK;
    m_lReadPos = static_cast<int32_t>(offset);
  }
  return m_lReadPos;
}

long KorSerDev::SeekWrite(long offset) {
  if (offset < 0 || offset > m_lDefinedSize) {
    m_status = SDERR_SEEK;
  } else {
    m_status = SDERR_OK;
    m_lWritePos = static_cast<int32_t>(offset);
  }
  return m_lWritePos;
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
