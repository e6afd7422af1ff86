// MemRecordReader.cpp - the in-memory text-record reader.
//
// Equivalent to consuming the stream byte by byte until the data end or a CR whose next
// byte is LF, copying each consumed byte while the buffer has room for it and a NUL; the
// record end is found first, then the bytes that fit are copied in one piece.
#include "serdev/MemRecordReader.h"

#include <cstring>

#include "serdev/SerDevKey.h"

namespace {

inline unsigned char Plain(const char* data, int32_t pos, int encoding) {
  unsigned char b = static_cast<unsigned char>(data[pos]);
  return encoding ? static_cast<unsigned char>(b ^ KorSerDevKeyAt(static_cast<uint32_t>(pos))) : b;
}

// The position of the first CR at or after `from` that is followed by LF inside the data,
// or `defined` when there is none.
int32_t FindRecordEnd(const char* data, int32_t from, int32_t defined, int encoding) {
  if (!encoding) {
    for (int32_t p = from; p < defined - 1;) {
      const void* cr = std::memchr(data + p, '\r', static_cast<std::size_t>(defined - 1 - p));
      if (!cr) break;
      p = static_cast<int32_t>(static_cast<const char*>(cr) - data);
      if (data[p + 1] == '\n') return p;
      ++p;
    }
    return defined;
  }
  for (int32_t p = from; p < defined - 1; ++p)
    if (Plain(data, p, encoding) == '\r' && Plain(data, p + 1, encoding) == '\n') return p;
  return defined;
}

}  // namespace

long KorSerDevReadMemRecord(const char* data, int32_t defined, int32_t& readPos, int encoding,
                            char* buffer, long size, SDERROR& status) {
  const int32_t start = readPos;
  const int32_t cr = FindRecordEnd(data, start, defined, encoding);
  // Consumed: through the CR of a record end, or up to the data end.
  const int32_t end = cr < defined ? cr + 1 : defined;
  const long consumed = end - start;
  const long copied = consumed < size - 1 ? consumed : size - 1;
  std::memcpy(buffer, data + start, static_cast<std::size_t>(copied));
  if (encoding) KorSerDevScramble(buffer, static_cast<std::size_t>(copied), static_cast<uint32_t>(start));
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
