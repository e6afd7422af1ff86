// PosixFile.cpp - files through POSIX descriptors.
#include "platform/PlatformFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

KorFile Open(const char* path, unsigned int flags) {
  if (!path) return KOR_FILE_NONE;
  int access = O_RDONLY;
  if (flags & KOR_OF_READWRITE)
    access = O_RDWR;
  else if (flags & 1)  // OF_WRITE
    access = O_WRONLY;
  if (flags & KOR_OF_CREATE) access |= O_CREAT | O_TRUNC;
  int fd;
  do {
    fd = ::open(path, access | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return KOR_FILE_NONE;
  // A folder opens read-only on Linux; Windows refuses it, and so do we.
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return KOR_FILE_NONE;
  }
  return fd;
}

long Seek(KorFile file, long offset, int origin) {
  if (file < 0) return -1;
  off_t r = lseek(file, offset, origin == KOR_SEEK_END ? SEEK_END : SEEK_SET);
  return r < 0 ? -1 : static_cast<long>(r);
}

// Regular files deliver all that is asked in one call, but a signal may cut a call short:
// loop until done, at the end of the file, or on an error.
long Read(KorFile file, void* buffer, long count) {
  if (file < 0 || count < 0) return -1;
  char* p = static_cast<char*>(buffer);
  long done = 0;
  while (done < count) {
    ssize_t r = ::read(file, p + done, static_cast<size_t>(count - done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return done > 0 ? done : -1;
    if (r == 0) break;
    done += r;
  }
  return done;
}

long Write(KorFile file, const void* buffer, long count) {
  if (file < 0 || count < 0) return -1;
  const char* p = static_cast<const char*>(buffer);
  long done = 0;
  while (done < count) {
    ssize_t r = ::write(file, p + done, static_cast<size_t>(count - done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return done > 0 ? done : -1;
    done += r;
  }
  return done;
}

void Close(KorFile file) {
  if (file >= 0) ::close(file);
}

int Exists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
}

// The replacement keeps the permissions of the file it replaces.
int Replace(const char* from, const char* to) {
  if (!from || !to) return 0;
  struct stat st;
  if (stat(to, &st) == 0) chmod(from, st.st_mode & 07777);
  return std::rename(from, to) == 0 ? 1 : 0;
}

int Remove(const char* path) { return path && ::unlink(path) == 0 ? 1 : 0; }

const KorFileOps kDefault = {Open, Seek, Read, Write, Close, Exists, Replace, Remove};
KorFileOps current = kDefault;

}  // namespace

KorFileOps& KorPlatformFile() { return current; }
const KorFileOps& KorPlatformFileDefault() { return kDefault; }
