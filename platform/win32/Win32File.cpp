// Win32File.cpp - files through the 16-bit-compatible file calls of the kernel.
#include "platform/PlatformFile.h"

#include <windows.h>

static_assert(KOR_OF_READ == OF_READ && KOR_OF_READWRITE == OF_READWRITE &&
                  KOR_OF_SHARE_DENY_NONE == OF_SHARE_DENY_NONE && KOR_OF_CREATE == OF_CREATE,
              "open flags must carry the OpenFile values");
static_assert(KOR_SEEK_BEGIN == FILE_BEGIN && KOR_SEEK_END == FILE_END, "seek origins");

namespace {

KorFile Open(const char* path, unsigned int flags) {
  if (!path) return KOR_FILE_NONE;
  OFSTRUCT info = {};
  HFILE file = OpenFile(path, &info, flags);
  return file == HFILE_ERROR ? KOR_FILE_NONE : static_cast<KorFile>(file);
}

long Seek(KorFile file, long offset, int origin) {
  if (file == KOR_FILE_NONE) return -1;
  LONG r = _llseek(static_cast<HFILE>(file), offset, origin);
  return r == HFILE_ERROR ? -1 : r;
}

long Read(KorFile file, void* buffer, long count) {
  if (file == KOR_FILE_NONE || count < 0) return -1;
  long r = _hread(static_cast<HFILE>(file), buffer, count);
  return r == HFILE_ERROR ? -1 : r;
}

long Write(KorFile file, const void* buffer, long count) {
  if (file == KOR_FILE_NONE || count < 0) return -1;
  // _hwrite of 0 bytes cuts the file at the file pointer; writing nothing must change nothing.
  if (count == 0) return 0;
  long r = _hwrite(static_cast<HFILE>(file), static_cast<LPCCH>(buffer), count);
  return r == HFILE_ERROR ? -1 : r;
}

void Close(KorFile file) {
  if (file != KOR_FILE_NONE) _lclose(static_cast<HFILE>(file));
}

int Exists(const char* path) {
  if (!path) return 0;
  OFSTRUCT info = {};
  return OpenFile(path, &info, OF_EXIST) == HFILE_ERROR ? 0 : 1;
}

int Replace(const char* from, const char* to) {
  if (!from || !to) return 0;
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 1 : 0;
}

int Remove(const char* path) { return path && DeleteFileA(path) ? 1 : 0; }

const KorFileOps kDefault = {Open, Seek, Read, Write, Close, Exists, Replace, Remove};
KorFileOps current = kDefault;

}  // namespace

KorFileOps& KorPlatformFile() { return current; }
const KorFileOps& KorPlatformFileDefault() { return kDefault; }
