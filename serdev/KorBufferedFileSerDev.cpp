// KorBufferedFileSerDev.cpp - a file loaded whole into a movable block and written back whole.
//
// The write-back is one whole-file save (PlatformSave.h): the file keeps its identity, and a
// full disk or a refused write leaves the old contents whole. Any failure shows "Error
// saving file" once.
#include <korutil/KorSerDev.h>

#include <cstring>

#include "platform/PlatformMessage.h"
#include "platform/PlatformSave.h"
#include "serdev/SerDevStore.h"

KorBufferedFileSerDev::KorBufferedFileSerDev(char* path, SDMODE mode) {
  m_status = SDERR_IO;
  if (!path || (mode != SDMODE_READ && mode != SDMODE_CREATE && mode != SDMODE_APPEND)) return;
  const std::size_t pathLength = std::strlen(path);
  if (pathLength >= KOR_SERDEV_PATH_SIZE) return;

  if (mode == SDMODE_CREATE) {
    // The file is created (or emptied) at the write-back, even when nothing is written.
    m_pStore = KorSerDevNewHeapStore(4);
    if (!m_pStore) return;
    std::memcpy(m_pStore->path, path, pathLength + 1);
    m_pStore->writeBack = 1;
    m_pStore->changed = 1;
    m_status = SDERR_OK;
    return;
  }

  // SDMODE_READ and SDMODE_APPEND load the file alike.
  KorFileOps& ops = KorPlatformFile();
  if (!ops.exists(path)) return;
  KorFile file = ops.open(path, KOR_OF_READ | KOR_OF_SHARE_DENY_NONE);
  if (file == KOR_FILE_NONE) return;
  const long end = ops.seek(file, 0, KOR_SEEK_END);
  const bool known = end >= 0 && end <= kKorSerDevMaxPos;
  m_pStore = KorSerDevNewHeapStore(known && end > 0 ? static_cast<std::size_t>(end) : 4);
  if (!m_pStore) {
    // The sizes still describe the file, so every transfer, GetString too, fails with
    // SDERR_IO at the missing block rather than reporting an empty stream.
    if (known) m_lDefinedSize = m_lWritePos = static_cast<int32_t>(end);
    ops.close(file);
    return;
  }
  std::memcpy(m_pStore->path, path, pathLength + 1);
  long got = 0;
  if (known && end > 0) {
    char* data = static_cast<char*>(KorPlatformMemory().lock(m_pStore->block));
    if (data) {
      if (ops.seek(file, 0, KOR_SEEK_BEGIN) == 0) got = ops.read(file, data, end);
      KorPlatformMemory().unlock(m_pStore->block);
    }
    if (got < 0) got = 0;
    if (got > end) got = end;
  }
  ops.close(file);
  // What arrived is readable. A device that could not load the whole file never writes it
  // back, since that would cut the file or pad it with zeros; its writes fail rather than
  // vanish unsaved.
  m_lDefinedSize = m_lWritePos = m_pStore->extent = static_cast<int32_t>(got);
  if (known && got == end) {
    m_pStore->writeBack = 1;
    m_status = SDERR_OK;
  } else {
    m_pStore->readOnly = 1;
  }
}

KorBufferedFileSerDev::KorBufferedFileSerDev(const KorBufferedFileSerDev& other)
    : KorHeapSerDev(other) {}

KorBufferedFileSerDev& KorBufferedFileSerDev::operator=(const KorBufferedFileSerDev& other) {
  KorHeapSerDev::operator=(other);
  return *this;
}

// The write-back runs when the last device sharing the block lets it go (SerDevStore.cpp).
KorBufferedFileSerDev::~KorBufferedFileSerDev() {}

void KorSerDevWriteBack(KorSerDevHeapStore* store) {
  const char* data = static_cast<const char*>(KorPlatformMemory().lock(store->block));
  const bool saved = data && KorSaveFile(store->path, data, store->extent, nullptr);
  if (data) KorPlatformMemory().unlock(store->block);
  if (!saved) KorPlatformMessage().showError("Error saving file", "Vembrik");
}
