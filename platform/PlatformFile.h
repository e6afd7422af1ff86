// PlatformFile.h - files opened by path, in the library's own terms.
//
// The file devices position the file before every transfer, so the operations are the
// plain open / seek / read / write / close of the Windows 16-bit-compatible file calls.
// They are reached through a replaceable table so that tests can make an open, a seek, a
// read or a write fail or come up short on purpose.
#ifndef KORUTIL_PLATFORM_FILE_H
#define KORUTIL_PLATFORM_FILE_H

// A file handle; KOR_FILE_NONE when no file is open.
typedef int KorFile;
enum { KOR_FILE_NONE = -1 };

// Open flags, with the values of the Windows OpenFile flags of the same name.
enum : unsigned int {
  KOR_OF_READ = 0x0000,            // read only
  KOR_OF_READWRITE = 0x0002,       // read and write
  KOR_OF_SHARE_DENY_NONE = 0x0040, // others may read and write meanwhile
  KOR_OF_CREATE = 0x1000,          // create the file, or empty an existing one
};

// Seek origins.
enum { KOR_SEEK_BEGIN = 0, KOR_SEEK_END = 2 };

struct KorFileOps {
  // Opens `path` with a combination of KOR_OF_* flags. Returns the handle, or
  // KOR_FILE_NONE when the file cannot be opened (missing, a folder, no permission).
  KorFile (*open)(const char* path, unsigned int flags);
  // Moves the file pointer to `offset` from `origin`. Returns the new offset, -1 on failure.
  long (*seek)(KorFile file, long offset, int origin);
  // Reads up to `count` bytes at the file pointer. Returns the bytes read (fewer only at
  // the end of the file), or -1 on failure.
  long (*read)(KorFile file, void* buffer, long count);
  // Writes `count` bytes at the file pointer. Returns the bytes written (fewer when the
  // medium is full), or -1 on failure. Writing 0 bytes changes nothing.
  long (*write)(KorFile file, const void* buffer, long count);
  void (*close)(KorFile file);
  // 1 when a file exists at `path`, else 0.
  int (*exists)(const char* path);
  // Moves the file `from` over `to`, replacing it in one step. Returns 1 on success.
  int (*replace)(const char* from, const char* to);
  // Deletes the file at `path`. Returns 1 on success.
  int (*remove)(const char* path);
};

// The operations in use. Tests may replace entries and must restore them.
KorFileOps& KorPlatformFile();
// The backend's own operations.
const KorFileOps& KorPlatformFileDefault();

#endif
