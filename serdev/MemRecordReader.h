// MemRecordReader.h - the text-record reader of the devices that hold their stream in memory.
#ifndef KORUTIL_SERDEV_MEMRECORDREADER_H
#define KORUTIL_SERDEV_MEMRECORDREADER_H

#include <korutil/KorSerDev.h>

// Reads one CR LF record of the stream `data` (the stream's first byte), whose valid bytes
// end at `defined`, starting at `readPos`, into `buffer` of `size` bytes (size >= 1,
// readPos < defined). Copies at most size - 1 bytes and a NUL. Advances `readPos`, sets
// `status` to SDERR_OK, SDERR_EOF or SDERR_TRUNCATED and returns the bytes consumed before
// the record's LF (L + 1 for a whole record of L text bytes, whose CR passes through the
// buffer, so that it needs size >= L + 2).
long KorSerDevReadMemRecord(const char* data, int32_t defined, int32_t& readPos, int encoding,
                            char* buffer, long size, SDERROR& status);

#endif
