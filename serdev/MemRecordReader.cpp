// MemRecordReader.cpp - the in-memory text-record reader.
//
// Equivalent to consuming the stream byte by byte until the data end or a CR whose next
// byte is LF, copying each consumed byte while the buffer has room for it and a NUL; the
// record end is found first, then the bytes that fit are copied in one piece.
#include "serdev/MemRecordReader.h"

#include <cstddef>

#include "serdev/SerDevKey.h"

long KorSerDevReadMemRecord(const char* data, int32_t defined, int32_t& readPos, int encoding,
                            char* buffer, long size, SDERROR& status) {
  const int32_t start = readPos;
  const int32_t cr = KorSerDevFindRecordEnd(data, start, defined, encoding);
  // Consumed: through the CR of a record end, or up to the data end.
  const int32_t end = cr < defined ? cr + 1 : defined;
  const long consumed = end - start;
  const long copied = consumed < size - 1 ? consumed : size - 1;
  // The buffer may lie inside the stream's own block: the copy allows any overlap.
  KorSerDevCopy(buffer, data + start, static_cast<std::size_t>(copied),
                static_cast<uint32_t>(start), encoding);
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
