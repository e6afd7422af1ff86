// PlatformSave.cpp - whole-file saves and the file lock, over the steps of the file table.
#include "platform/PlatformSave.h"

#include <cstring>

#include "platform/PlatformHeap.h"

namespace {

enum Outcome { kSaved, kFailed, kNotReplaced };

// Writes all `size` bytes at the file pointer.
bool WriteAll(KorFileOps& ops, KorFile file, const void* data, long size) {
  return size == 0 || ops.write(file, data, size) == size;
}

// Writes the data to a new file beside `target`, flushes it and moves it over `target`.
// kNotReplaced (nothing left behind) when the new file cannot be made or cannot take the
// old one's place: the caller then writes in place.
Outcome SaveBeside(KorFileOps& ops, const char* target, const void* data, long size, int* error) {
  char name[KOR_SAVE_PATH_SIZE];
  KorFile file = ops.createBeside(target, name, sizeof name);
  if (file == KOR_FILE_NONE) {
    *error = ops.lastError();
    return kNotReplaced;
  }
  const bool written = WriteAll(ops, file, data, size) && ops.flush(file);
  if (!written) *error = ops.lastError();
  ops.close(file);
  if (!written) {
    ops.remove(name);
    return kFailed;
  }
  if (!ops.replace(name, target)) {
    *error = ops.lastError();
    ops.remove(name);
    return kNotReplaced;
  }
  // The new contents are in place; a folder that cannot be flushed only leaves the rename
  // less durable, and is not worth reporting a failure that did not happen.
  ops.flushFolder(target);
  return kSaved;
}

// Puts `old` back as the whole file after a failed write in place.
void Restore(KorFileOps& ops, KorFile file, const char* old, long oldSize) {
  if (ops.seek(file, 0, KOR_SEEK_BEGIN) == 0 && WriteAll(ops, file, old, oldSize))
    ops.resize(file, oldSize);
  ops.flush(file);
}

// Overwrites the file itself. The old contents are read first, so that a step that fails
// after the first byte was overwritten can put them back.
Outcome SaveInPlace(KorFileOps& ops, const char* target, bool exists, const void* data, long size,
                    int* error) {
  const unsigned int flags =
      KOR_OF_READWRITE | KOR_OF_SHARE_DENY_NONE | (exists ? 0u : KOR_OF_CREATE);
  KorFile file = ops.open(target, flags);
  if (file == KOR_FILE_NONE) {
    *error = ops.lastError();
    return kFailed;
  }
  const long oldSize = ops.seek(file, 0, KOR_SEEK_END);
  char* old = nullptr;
  bool ok = oldSize >= 0;
  if (ok && oldSize > 0) {
    old = static_cast<char*>(KorPlatformHeap().allocate(static_cast<std::size_t>(oldSize)));
    ok = old && ops.seek(file, 0, KOR_SEEK_BEGIN) == 0 && ops.read(file, old, oldSize) == oldSize;
  }
  // Room first: a full disk fails here, before any old byte is overwritten.
  if (ok && size > oldSize && !ops.resize(file, size)) {
    *error = ops.lastError();
    ops.resize(file, oldSize);
    ok = false;
  } else if (ok) {
    ok = ops.seek(file, 0, KOR_SEEK_BEGIN) == 0 && WriteAll(ops, file, data, size) &&
         (size >= oldSize || ops.resize(file, size)) && ops.flush(file);
    if (!ok) {
      *error = ops.lastError();
      Restore(ops, file, old, oldSize);
    }
  } else {
    *error = ops.lastError();
  }
  ops.close(file);
  KorPlatformHeap().release(old);
  if (!ok && !exists) ops.remove(target);
  return ok ? kSaved : kFailed;
}

}  // namespace

int KorSaveFile(const char* path, const void* data, long size, int* error) {
  int ignored = 0;
  if (!error) error = &ignored;
  *error = 0;
  if (!path || size < 0 || (size > 0 && !data)) return 0;
  KorFileOps& ops = KorPlatformFile();
  char target[KOR_SAVE_PATH_SIZE];
  KorFileFacts facts = {0, 0, 0};
  if (!ops.resolve(path, target, sizeof target) || !ops.inspect(target, &facts)) {
    *error = ops.lastError();
    return 0;
  }
  if (facts.exists && !facts.writable) {
    *error = ops.lastError();
    return 0;
  }
  Outcome outcome = kNotReplaced;
  // A file with other names would keep its old contents under them if replaced. A new
  // file is written where it goes, with the permissions new files get; a failure removes it.
  if (facts.exists && facts.links <= 1) outcome = SaveBeside(ops, target, data, size, error);
  if (outcome == kNotReplaced)
    outcome = SaveInPlace(ops, target, facts.exists != 0, data, size, error);
  if (outcome == kSaved) *error = 0;
  return outcome == kSaved ? 1 : 0;
}

KorFile KorOpenLocked(const char* path, int* error) {
  int ignored = 0;
  if (!error) error = &ignored;
  *error = 0;
  KorFileOps& ops = KorPlatformFile();
  // A save that replaces the file while this process waits leaves it holding the lock of
  // the old file: open the new one and wait again (a bounded number of times, so that a name
  // that cannot be checked does not keep this loop going).
  for (int attempt = 0; attempt < 1000; ++attempt) {
    KorFile file = ops.open(path, KOR_OF_READ | KOR_OF_SHARE_DENY_NONE);
    if (file == KOR_FILE_NONE) {
      *error = ops.lastError();
      return KOR_FILE_NONE;
    }
    if (!ops.lock(file)) {
      *error = ops.lastError();
      ops.close(file);
      return KOR_FILE_NONE;
    }
    if (ops.isFileAt(file, path)) return file;
    *error = ops.lastError();
    ops.close(file);
  }
  return KOR_FILE_NONE;
}
