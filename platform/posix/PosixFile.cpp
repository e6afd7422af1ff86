// PosixFile.cpp - files through POSIX descriptors.
#include "platform/PlatformFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the descriptor itself as the KorFile, or KOR_FILE_NONE for a null path, a failed open or
// a folder. Without KOR_OF_READWRITE the file opens read-only. KOR_OF_CREATE creates the file or
// truncates an existing one to zero length, with mode 0666 reduced by the process umask.
KorFile Open(const char* path, unsigned int flags) {
  if (!path) return KOR_FILE_NONE;
  int access = (flags & KOR_OF_READWRITE) ? O_RDWR : O_RDONLY;
  if (flags & KOR_OF_CREATE) access |= O_CREAT | O_TRUNC;
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of programs started with exec. The loop retries only when
    // a signal interrupts the open.
    fd = ::open(path, access | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return KOR_FILE_NONE;
  // A folder opens read-only on Linux; Windows refuses it, and so do we.
  struct stat st;
  // A failed fstat is treated like a folder: the descriptor is closed before returning, so it does
  // not leak.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return KOR_FILE_NONE;
  }
  return fd;
}

// Any origin other than KOR_SEEK_END is measured from the start of the file. The result is the new
// offset, or -1.
long Seek(KorFile file, long offset, int origin) {
  if (file < 0) return -1;
  off_t r = lseek(file, offset, origin == KOR_SEEK_END ? SEEK_END : SEEK_SET);
  return r < 0 ? -1 : static_cast<long>(r);
}

// Regular files deliver all that is asked in one call, but a signal may cut a call short:
// loop until done, at the end of the file, or on an error.
long Read(KorFile file, void* buffer, long count) {
  // A negative count or an invalid file gives -1. If the end of the file comes first, the bytes
  // read so far are returned: asking for 100 with 40 left gives 40. An error after some data
  // returns that partial count, so the caller keeps the bytes. -1 means nothing was read.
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

// Mirrors Read. A write that moves zero bytes is taken as failure, since looping on it would never
// make progress.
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

// A folder counts as absent, matching Open's refusal to open one.
int Exists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
}

// The file that comes in keeps its own owner and permissions: createBeside gave it those
// of the file it replaces.
int Replace(const char* from, const char* to) {
  // rename puts `from` in place of an existing `to` in one step when both are on the same file
  // system.
  if (!from || !to) return 0;
  return std::rename(from, to) == 0 ? 1 : 0;
}

int Remove(const char* path) { return path && ::unlink(path) == 0 ? 1 : 0; }

// Copies `text` to `out`; false (ENAMETOOLONG) when it does not fit.
bool CopyPath(const char* text, char* out, unsigned size) {
  // `text` must not be null. `size` includes the terminator, so "abc" needs a size of at least 4.
  const std::size_t length = std::strlen(text);
  if (length >= size) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(out, text, length + 1);
  return true;
}

int Resolve(const char* path, char* out, unsigned size) {
  if (!path || !out) {
    errno = EINVAL;
    return 0;
  }
  char* real = realpath(path, nullptr);
  // A path that does not exist yet (ENOENT) is returned unchanged, so a file about to be created
  // still resolves. Any other failure returns 0 with realpath's errno.
  if (!real) return errno == ENOENT && CopyPath(path, out, size) ? 1 : 0;
  // realpath was given no buffer, so it allocated one with malloc, which must be freed whether or
  // not the result fits.
  const bool fits = CopyPath(real, out, size);
  std::free(real);
  return fits ? 1 : 0;
}

// Returns 1 both when the file exists and when it is absent (exists stays 0). It returns 0 only
// for other stat failures or a folder. `facts` must not be null.
int Inspect(const char* path, KorFileFacts* facts) {
  facts->exists = facts->links = facts->writable = 0;
  struct stat st;
  if (stat(path, &st) != 0) return errno == ENOENT ? 1 : 0;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return 0;
  }
  facts->exists = 1;
  facts->links = static_cast<int>(st.st_nlink > INT_MAX ? INT_MAX : st.st_nlink);
  facts->writable = access(path, W_OK) == 0 ? 1 : 0;
  return 1;
}

// The folder part of `path`, "." when it has none.
bool FolderOf(const char* path, char* out, unsigned size) {
  // "dir/file" gives "dir", "/file" gives "/" (length 1), and "file" gives ".".
  const char* slash = std::strrchr(path, '/');
  if (!slash) return CopyPath(".", out, size);
  const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
  if (length >= size) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(out, path, length);
  out[length] = 0;
  return true;
}

// Target "d/f" becomes "d/.f.XXXXXX", which mkostemp completes. The length check rejects a buffer
// of size length + 9 or less. The target must already exist: if stat fails, the new file is
// removed and KOR_FILE_NONE is returned.
KorFile CreateBeside(const char* target, char* name, unsigned size) {
  // ".<name>.XXXXXX" in the same folder: a rename within one folder is one step.
  const char* slash = std::strrchr(target, '/');
  const std::size_t folder = slash ? static_cast<std::size_t>(slash - target) + 1 : 0;
  const std::size_t length = std::strlen(target);
  if (length + 9 >= size) {
    errno = ENAMETOOLONG;
    return KOR_FILE_NONE;
  }
  std::memcpy(name, target, folder);
  name[folder] = '.';
  std::memcpy(name + folder + 1, target + folder, length - folder);
  std::memcpy(name + length + 1, ".XXXXXX", 8);
  // mkostemp replaces the six X's with unique characters and creates the file exclusively,
  // read-write, with mode 0600.
  int fd = mkostemp(name, O_CLOEXEC);
  if (fd < 0) return KOR_FILE_NONE;
  struct stat old, made;
  // fchown is tried only when the owner or group differ, since a process that is not privileged
  // can rarely change them. The permission bits are always copied.
  const bool kept = stat(target, &old) == 0 && fstat(fd, &made) == 0 &&
                    ((made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
                     fchown(fd, old.st_uid, old.st_gid) == 0) &&
                    fchmod(fd, old.st_mode & 07777) == 0;
  if (!kept) {
    // errno is saved first, because close and unlink could overwrite the error the caller should
    // see.
    const int error = errno;
    ::close(fd);
    ::unlink(name);
    errno = error;
    return KOR_FILE_NONE;
  }
  return fd;
}

int Resize(KorFile file, long length) {
  if (file < 0 || length < 0) {
    errno = EINVAL;
    return 0;
  }
  struct stat st;
  if (fstat(file, &st) != 0) return 0;
  if (length > st.st_size) {
    // Take the blocks now; a file system that cannot reserve them is written with zeros.
    int r = posix_fallocate(file, st.st_size, length - st.st_size);
    if (r == 0) return 1;
    // EOPNOTSUPP or EINVAL means the file system cannot reserve space, so zeros are written
    // instead. Any other error fails.
    if (r != EOPNOTSUPP && r != EINVAL) {
      errno = r;
      return 0;
    }
    static const char zeros[4096] = {};
    if (lseek(file, st.st_size, SEEK_SET) < 0) return 0;
    for (off_t left = length - st.st_size; left > 0;) {
      // Growing by 10000 bytes writes chunks of 4096, 4096 and 1808.
      const long chunk = left < static_cast<off_t>(sizeof zeros) ? static_cast<long>(left)
                                                                 : static_cast<long>(sizeof zeros);
      if (Write(file, zeros, chunk) != chunk) {
        // The caller is given a reason even when the failed write left errno at 0.
        if (errno == 0) errno = ENOSPC;
        return 0;
      }
      left -= chunk;
    }
    return 1;
  }
  int r;
  do {
    // Reached when shrinking the file or keeping its length; a signal only causes a retry.
    r = ftruncate(file, length);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 1 : 0;
}

// fsync returns once the file's data and metadata have reached storage.
int Flush(KorFile file) {
  if (file < 0) {
    errno = EBADF;
    return 0;
  }
  int r;
  do {
    r = fsync(file);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 1 : 0;
}

// Syncs the folder that holds `path`, so that a new, renamed or removed entry in that folder
// reaches storage.
int FlushFolder(const char* path) {
  char folder[KOR_SAVE_PATH_SIZE];
  // A folder longer than KOR_SAVE_PATH_SIZE - 1 fails with ENAMETOOLONG.
  if (!path || !FolderOf(path, folder, sizeof folder)) return 0;
  int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int r = Flush(fd);
  ::close(fd);
  return r;
}

// Takes an exclusive advisory flock, waiting until it is granted. The lock is released when the
// last descriptor for that open file is closed.
int Lock(KorFile file) {
  int r;
  do {
    r = flock(file, LOCK_EX);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 1 : 0;
}

// Returns 1 only while `path` still names the open file (same device and inode). It returns 0 once
// the path is removed or renamed over.
int IsFileAt(KorFile file, const char* path) {
  struct stat open, named;
  if (fstat(file, &open) != 0 || !path || stat(path, &named) != 0) return 0;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino ? 1 : 0;
}

// Reports errno as left by whichever call above failed last.
int LastError() { return errno; }

// `out` is always terminated, and the text is cut to size - 1 bytes. A size of 1 gives an empty
// string.
void DescribeError(int error, char* out, unsigned size) {
  if (!out || size == 0) return;
  CopyPath("", out, size);
  const char* text = std::strerror(error);
  if (text) {
    std::strncpy(out, text, size - 1);
    out[size - 1] = 0;
  }
}

// Aggregate initialization is positional: each function fills the KorFileOps field at the same
// position.
const KorFileOps kDefault = {Open,    Seek,        Read,    Write,    Close,        Exists,
                             Replace, Remove,      Resolve, Inspect,  CreateBeside, Resize,
                             Flush,   FlushFolder, Lock,    IsFileAt, LastError,    DescribeError};
// KorPlatformFile returns `current` by non-const reference, so callers can replace entries.
// kDefault keeps the originals they can be reset from.
KorFileOps current = kDefault;

}  // namespace

KorFileOps& KorPlatformFile() { return current; }
const KorFileOps& KorPlatformFileDefault() { return kDefault; }
