// MemRecordReader.cpp - the in-memory text-record reader.
//
// Equivalent to consuming the stream byte by byte until the data end or a CR whose next
// byte is LF, copying each consumed byte while the buffer has room for it and a NUL; the
// record end is found first, then the bytes that fit are copied in one piece.
#include "serdev/MemRecordReader.h"

#include <cstring>

#include "serdev/SerDevKey.h"

namespace {

// The position of the first CR at or after `from` that is followed by LF inside the data,
// or `defined` when there is none.
int32_t FindPlainRecordEnd(const char* data, int32_t from, int32_t defined) {
  for (int32_t p = from; p < defined - 1;) {
    const void* cr = std::memchr(data + p, '\r', static_cast<std::size_t>(defined - 1 - p));
    if (!cr) break;
    p = static_cast<int32_t>(static_cast<const char*>(cr) - data);
    if (data[p + 1] == '\n') return p;
    ++p;
  }
  return defined;
}

// The same over scrambled data: windows of it are unscrambled aside and searched there.
// The windows start small, since most records are short, and grow for long ones.
int32_t FindScrambledRecordEnd(const char* data, int32_t from, int32_t defined) {
  const int32_t kLargest = 1024;
  char plain[kLargest + 1];
  int32_t window = 64;
  for (int32_t p = from; p < defined - 1;) {
    // CRs at p .. p + n - 1 are candidates; the byte after the last one comes along.
    const int32_t n = defined - 1 - p < window ? defined - 1 - p : window;
    KorSerDevScrambleCopy(plain, data + p, static_cast<std::size_t>(n) + 1, static_cast<uint32_t>(p));
    for (int32_t i = 0; i < n;) {
      const void* cr = std::memchr(plain + i, '\r', static_cast<std::size_t>(n - i));
      if (!cr) break;
      i = static_cast<int32_t>(static_cast<const char*>(cr) - plain);
      if (plain[i + 1] == '\n') return p + i;
      ++i;
    }
    p += n;
    if (window < kLargest) window *= 2;
  }
  return defined;
}

}  // namespace

long KorSerDevReadMemRecord(const char* data, int32_t defined, int32_t& readPos, int encoding,
                            char* buffer, long size, SDERROR& status) {
  const int32_t start = readPos;
  const int32_t cr = encoding ? FindScrambledRecordEnd(data, start, defined) : FindPlainRecordEnd(data, start, defined);
  // Consumed: through the CR of a record end, or up to the data end.
  const int32_t end = cr < defined ? cr + 1 : defined;
  const long consumed = end - start;
  const long copied = consumed < size - 1 ? consumed : size - 1;
  // The buffer may lie inside the stream's own block: the copy allows any overlap.
  KorSerDevCopy(buffer, data + start, static_cast<std::size_t>(copied), static_cast<uint32_t>(start), encoding);
  readPos = end;
  if (consumed >= size) {
    // Some consumed bytes did not fit: the text is cut and the LF skipped.
    buffer[size - 1] = 0;
    status = SDERR_TRUNCATED;
    if (readPos != defined) ++readPos;
  } else if (readPos == defined) {
    buffer[copied] = 0;
    status = SDERR_EOF;
  } else {
    // The CR was copied last; it becomes the terminator.
    ++readPos;
    buffer[copied - 1] = 0;
    status = SDERR_OK;
  }
  return consumed;
}
