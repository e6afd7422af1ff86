// KorFileSerDev.cpp - the device over an open file: every transfer seeks, then reads or writes.
#include <korutil/KorSerDev.h>

#include <cstring>

#include "serdev/SerDevBook.h"
#include "serdev/SerDevKey.h"
#include "serdev/SerDevStore.h"

namespace {

const long kChunk = 8192;

bool OpenFlags(SDMODE mode, unsigned int& flags) {
  switch (mode) {
    case SDMODE_READ:
      flags = KOR_OF_READ | KOR_OF_SHARE_DENY_NONE;
      return true;  // 0x0040
    case SDMODE_CREATE:
      flags = KOR_OF_CREATE | KOR_OF_SHARE_DENY_NONE | KOR_OF_READWRITE;  // 0x1042
      return true;
    case SDMODE_APPEND:
      flags = KOR_OF_SHARE_DENY_NONE | KOR_OF_READWRITE;
      return true;  // 0x0042
  }
  return false;
}

bool SeekTo(KorSerDevFileStore* store, int32_t pos) {
  return store && KorPlatformFile().seek(store->file, pos, KOR_SEEK_BEGIN) == pos;
}

// Writes `count` bytes at the file pointer; they lie at stream position `pos` onward. With
// encoding on they are scrambled in a copy, chunk by chunk, so the caller's data is never
// changed (it may be read-only, or read by others meanwhile). Returns the bytes written.
long WriteAt(KorFile file, const char* data, long count, int32_t pos, int encoding) {
  if (count <= 0) return 0;
  KorFileOps& ops = KorPlatformFile();
  if (!encoding) {
    long w = ops.write(file, data, count);
    return w < 0 ? 0 : (w > count ? count : w);
  }
  char chunk[kChunk];
  long done = 0;
  while (done < count) {
    long n = count - done < kChunk ? count - done : kChunk;
    KorSerDevScrambleCopy(chunk, data + done, static_cast<std::size_t>(n),
                          static_cast<uint32_t>(pos + done));
    long w = ops.write(file, chunk, n);
    if (w <= 0) break;
    done += w > n ? n : w;
    if (w < n) break;
  }
  return done;
}

// Reads up to `count` bytes at the file pointer. Returns the bytes read, -1 on failure.
long ReadAt(KorFile file, char* data, long count) {
  if (count <= 0) return 0;
  long r = KorPlatformFile().read(file, data, count);
  return r < 0 ? -1 : (r > count ? count : r);
}

// Consumes the rest of a record at the file pointer, which lies at stream position `pos`:
// through the first CR LF (`afterCR` says whether the byte before it was a CR), or to the
// end of the file. Returns the bytes consumed.
long SkipRecord(KorFile file, int64_t pos, int encoding, bool afterCR) {
  char chunk[512];
  long skipped = 0;
  for (;;) {
    const int64_t room = kKorSerDevMaxPos - (pos + skipped);
    if (room <= 0) break;
    const long want = room < static_cast<long>(sizeof chunk) ? static_cast<long>(room)
                                                             : static_cast<long>(sizeof chunk);
    const long r = ReadAt(file, chunk, want);
    if (r <= 0) break;
    if (encoding)
      KorSerDevScramble(chunk, static_cast<std::size_t>(r), static_cast<uint32_t>(pos + skipped));
    // A record ends at an LF whose byte before it, in this chunk or the last, is a CR.
    for (long i = 0; i < r;) {
      const void* lf = std::memchr(chunk + i, '\n', static_cast<std::size_t>(r - i));
      if (!lf) break;
      i = static_cast<long>(static_cast<const char*>(lf) - chunk);
      if (i == 0 ? afterCR : chunk[i - 1] == '\r') return skipped + i + 1;
      ++i;
    }
    afterCR = chunk[r - 1] == '\r';
    skipped += r;
    if (r < want) break;
  }
  return skipped;
}

}  // namespace

KorFileSerDev::KorFileSerDev(char* path, SDMODE mode) : m_pFile(nullptr) {
  m_status = SDERR_IO;
  unsigned int flags = 0;
  if (!path || !OpenFlags(mode, flags)) return;
  KorFileOps& ops = KorPlatformFile();
  KorFile file = ops.open(path, flags);
  if (file == KOR_FILE_NONE) return;
  if (mode != SDMODE_CREATE) {
    const long end = ops.seek(file, 0, KOR_SEEK_END);
    if (end < 0 || end > kKorSerDevMaxPos) {
      // Without its length the device would write over the file from offset 0: keep none.
      ops.close(file);
      return;
    }
    m_lDefinedSize = m_lWritePos = static_cast<int32_t>(end);
  }
  m_pFile = KorSerDevNewFileStore(file);
  if (!m_pFile) {
    m_lDefinedSize = m_lWritePos = 0;
    return;
  }
  m_status = SDERR_OK;
}

KorFileSerDev::KorFileSerDev(const KorFileSerDev& other)
    : KorSerDev(other), m_pFile(KorSerDevShare(other.m_pFile)) {}

KorFileSerDev& KorFileSerDev::operator=(const KorFileSerDev& other) {
  KorSerDevShareInstead(m_pFile, other.m_pFile);
  KorSerDev::operator=(other);
  return *this;
}

KorFileSerDev::~KorFileSerDev() { KorSerDevRelease(m_pFile); }

long KorFileSerDev::PutBlock(char* block, long count) {
  if (!KorSerDevBook::BlockArguments(*this, block, count)) return 0;
  if (!KorSerDevBook::WriteFits(*this, count) || !SeekTo(m_pFile, m_lWritePos))
    return KorSerDevBook::Finish(*this, SDERR_IO);
  const long written = WriteAt(m_pFile->file, block, count, m_lWritePos, m_nEncoding);
  KorSerDevBook::Wrote(*this, written);
  m_status = written == count ? SDERR_OK : SDERR_IO;
  return written;
}

// The defined size, not the file's length, bounds the read.
long KorFileSerDev::GetBlock(char* block, long count) {
  if (!KorSerDevBook::BlockArguments(*this, block, count)) return 0;
  if (!SeekTo(m_pFile, m_lReadPos)) return KorSerDevBook::Finish(*this, SDERR_IO);
  long want = count;
  SDERROR complete = SDERR_OK;
  const int64_t left = static_cast<int64_t>(m_lDefinedSize) - m_lReadPos;
  if (count > left) {
    want = left > 0 ? static_cast<long>(left) : 0;
    complete = SDERR_EOF;
  }
  long got = ReadAt(m_pFile->file, block, want);
  if (got < 0) got = 0;
  m_status = got == want ? complete : SDERR_IO;
  if (m_nEncoding)
    KorSerDevScramble(block, static_cast<std::size_t>(got), static_cast<uint32_t>(m_lReadPos));
  m_lReadPos += static_cast<int32_t>(got);
  return got;
}

// No record end follows a text that was written short.
long KorFileSerDev::PutString(char* text) {
  if (!text) text = const_cast<char*>("");
  const std::size_t length = std::strlen(text);
  if (!KorSerDevBook::WriteFits(*this, static_cast<int64_t>(length) + 2) ||
      !SeekTo(m_pFile, m_lWritePos))
    return KorSerDevBook::Finish(*this, SDERR_IO);
  const long len = static_cast<long>(length);
  long written = WriteAt(m_pFile->file, text, len, m_lWritePos, m_nEncoding);
  if (written == len) {
    const long ends =
        WriteAt(m_pFile->file, lpszDelimiterString, 2, m_lWritePos + len, m_nEncoding);
    m_status = ends == 2 ? SDERR_OK : SDERR_IO;
    written += ends;
  } else {
    m_status = SDERR_IO;
  }
  KorSerDevBook::Wrote(*this, written);
  return written;
}

// Reads once into the buffer, bounded by the file's end; a record ends at the first CR that
// is followed by LF or that fills the buffer's last byte. Returns the stream bytes consumed.
long KorFileSerDev::GetString(char* buffer, long size) {
  if (!KorSerDevBook::RecordBuffer(*this, buffer, size)) return 0;
  if (!SeekTo(m_pFile, m_lReadPos)) {
    buffer[0] = 0;
    m_status = SDERR_IO;
    return 0;
  }
  const KorFile file = m_pFile->file;
  const int64_t start = m_lReadPos;
  const long got = ReadAt(file, buffer, size);
  if (got < 0) {
    buffer[0] = 0;
    m_status = SDERR_IO;
    return 0;
  }
  if (m_nEncoding)
    KorSerDevScramble(buffer, static_cast<std::size_t>(got), static_cast<uint32_t>(start));

  long recordEnd = -1;  // index of the CR of a CR LF inside the bytes read
  bool crLast = false;  // a CR fills the buffer's last byte
  for (long i = 0; i < got;) {
    const void* cr = std::memchr(buffer + i, '\r', static_cast<std::size_t>(got - i));
    if (!cr) break;
    i = static_cast<long>(static_cast<const char*>(cr) - buffer);
    if (i == size - 1) {
      crLast = true;
      break;
    }
    if (i + 1 < got && buffer[i + 1] == '\n') {
      recordEnd = i;
      break;
    }
    ++i;
  }

  int64_t count;
  if (recordEnd >= 0) {
    buffer[recordEnd] = 0;
    m_status = SDERR_OK;
    count = recordEnd + 2;
  } else if (crLast) {
    buffer[size - 1] = 0;
    char next = 0;
    if (ReadAt(file, &next, 1) == 1) {
      if (m_nEncoding)
        next = static_cast<char>(next ^ KorSerDevKeyAt(static_cast<uint32_t>(start + size)));
      if (next == '\n') {
        m_status = SDERR_OK;
        count = static_cast<int64_t>(size) + 1;
      } else {
        // A CR read here may start the record's CR LF.
        m_status = SDERR_TRUNCATED;
        count = static_cast<int64_t>(size) + 1;
        count += SkipRecord(file, start + count, m_nEncoding, next == '\r');
      }
    } else {
      m_status = SDERR_TRUNCATED;
      count = size;
    }
  } else if (got == size) {
    // The byte in the last slot is dropped for the terminator.
    buffer[size - 1] = 0;
    m_status = SDERR_TRUNCATED;
    count = size;
    count += SkipRecord(file, start + count, m_nEncoding, false);
  } else {
    buffer[got] = 0;
    m_status = SDERR_EOF;
    count = got;
  }
  const int64_t pos = start + count;
  m_lReadPos = static_cast<int32_t>(pos < kKorSerDevMaxPos ? pos : kKorSerDevMaxPos);
  return static_cast<long>(count);
}
