// SerDevBook.h - the bookkeeping every device shares: argument checks, positions, the defined
// size and the status. A device's transfer only moves bytes to or from its store and reports
// the outcome here.
#ifndef KORUTIL_SERDEV_SERDEVBOOK_H
#define KORUTIL_SERDEV_SERDEVBOOK_H

#include <korutil/KorSerDev.h>

#include <cstddef>
#include <cstdint>

#include "serdev/SerDevKey.h"
#include "serdev/SerDevStore.h"

struct KorSerDevBook {
  // Ends a transfer with `status` and returns 0, the result of a refused or failed one.
  static long Finish(KorSerDev& dev, SDERROR status);

  // A block transfer's arguments: false (status SDERR_IO) for a negative count or a null
  // block with a positive count.
  static bool BlockArguments(KorSerDev& dev, const char* block, long count);
  // A record buffer: false (status SDERR_IO) for a null buffer or a size below 1.
  static bool RecordBuffer(KorSerDev& dev, const char* buffer, long size);
  // True when `count` more bytes at the write position stay within the largest position.
  static bool WriteFits(const KorSerDev& dev, int64_t count);
  // True (status SDERR_EOF) when the read position is at or past the defined size.
  static bool AtEnd(KorSerDev& dev);

  // Moves the write position over `count` stored bytes; the defined size grows to it and is
  // returned. The status is the caller's to set.
  static int32_t Wrote(KorSerDev& dev, long count);
  // Moves the write position and the defined size to the capacity: a write that was cut.
  static void Filled(KorSerDev& dev);

  // The one block read of the devices whose stream lies in memory at `data` (read position
  // below the defined size): copies up to `count` bytes, advances the read position and
  // sets SDERR_OK, or SDERR_EOF when fewer than `count` bytes were left.
  static long ReadMemBlock(KorSerDev& dev, const char* data, char* block, long count);
  // The record read of the same devices (MemRecordReader.h).
  static long ReadMemRecord(KorSerDev& dev, const char* data, char* buffer, long size);
};

inline long KorSerDevBook::Finish(KorSerDev& dev, SDERROR status) {
  dev.m_status = status;
  return 0;
}

inline bool KorSerDevBook::BlockArguments(KorSerDev& dev, const char* block, long count) {
  if (count >= 0 && (count == 0 || block)) return true;
  dev.m_status = SDERR_IO;
  return false;
}

inline bool KorSerDevBook::RecordBuffer(KorSerDev& dev, const char* buffer, long size) {
  if (size >= 1 && buffer) return true;
  dev.m_status = SDERR_IO;
  return false;
}

inline bool KorSerDevBook::WriteFits(const KorSerDev& dev, int64_t count) {
  return dev.m_lWritePos + count <= kKorSerDevMaxPos;
}

inline bool KorSerDevBook::AtEnd(KorSerDev& dev) {
  if (dev.m_lReadPos < dev.m_lDefinedSize) return false;
  dev.m_status = SDERR_EOF;
  return true;
}

inline int32_t KorSerDevBook::Wrote(KorSerDev& dev, long count) {
  dev.m_lWritePos += static_cast<int32_t>(count);
  if (dev.m_lWritePos > dev.m_lDefinedSize) dev.m_lDefinedSize = dev.m_lWritePos;
  return dev.m_lDefinedSize;
}

inline void KorSerDevBook::Filled(KorSerDev& dev) {
  dev.m_lDefinedSize = dev.m_lWritePos = dev.m_lMaxSize;
}

inline long KorSerDevBook::ReadMemBlock(KorSerDev& dev, const char* data, char* block, long count) {
  const int32_t pos = dev.m_lReadPos;
  const long left = dev.m_lDefinedSize - pos;
  const long m = count < left ? count : left;
  if (m > 0)
    KorSerDevCopy(block, data + pos, static_cast<std::size_t>(m), static_cast<uint32_t>(pos),
                  dev.m_nEncoding);
  dev.m_lReadPos = pos + static_cast<int32_t>(m);
  dev.m_status = m == count ? SDERR_OK : SDERR_EOF;
  return m;
}

#endif
