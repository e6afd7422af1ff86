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
  KOR_OF_READ = 0x0000,             // read only
  KOR_OF_READWRITE = 0x0002,        // read and write
  KOR_OF_SHARE_DENY_NONE = 0x0040,  // others may read and write meanwhile
  KOR_OF_CREATE = 0x1000,           // create the file, or empty an existing one
};

// Seek origins.
enum { KOR_SEEK_BEGIN = 0, KOR_SEEK_END = 2 };

// Room for a path that a save works on (the resolved file and the new file beside it).
enum { KOR_SAVE_PATH_SIZE = 1024 };

// What a save needs to know of the file it is about to write.
struct KorFileFacts {
  int exists;    // 1 when a file (not a folder) is there
  int links;     // names the file has (hard links); 1 for most files
  int writable;  // 1 when this process may write the file
};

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
  // Moves the file `from` over `to` in one step; `to` keeps its identity where the system
  // can carry it over (on Windows its ACLs, attributes and creation time). Fails, rather than
  // break the file's identity, where `to` is open elsewhere. Returns 1 on success.
  int (*replace)(const char* from, const char* to);
  // Deletes the file at `path`. Returns 1 on success.
  int (*remove)(const char* path);

  // The steps of a save (PlatformSave.h). Each returns 1 on success, or 0 (KOR_FILE_NONE
  // for a handle) with the system's error left for `lastError`.

  // Writes to `out` (room for `size` bytes) the path of the file `path` names, symbolic
  // links followed; a path whose file does not exist yet is copied as it stands.
  int (*resolve)(const char* path, char* out, unsigned size);
  // Fills `facts` for the file at `path`; a missing file gives exists 0 and returns 1.
  int (*inspect)(const char* path, KorFileFacts* facts);
  // Creates an empty file under a new, unique name in the folder of the existing file
  // `target`, writes that name to `name` (room for `size` bytes) and returns it open for
  // writing. The new file gets the owner and permissions of `target`, or is not created.
  KorFile (*createBeside)(const char* target, char* name, unsigned size);
  // Sets the file's length, taking the room on disk when it grows, so that a full disk fails
  // here rather than in a later write.
  int (*resize)(KorFile file, long length);
  // Writes what the file holds through to the disk.
  int (*flush)(KorFile file);
  // Writes the folder entry of the file at `path` through to the disk (where the system
  // keeps folders apart from files).
  int (*flushFolder)(const char* path);
  // Waits until this process alone holds the advisory lock of the open file.
  int (*lock)(KorFile file);
  // 1 when the open file is the one `path` names now, 0 when the name has moved on to
  // another file or is gone.
  int (*isFileAt)(KorFile file, const char* path);
  // The system's error code of the last operation that failed on this thread.
  int (*lastError)();
  // The system's text for an error code, in `out` (room for `size` bytes).
  void (*describeError)(int error, char* out, unsigned size);
};

// The operations in use. Tests may replace entries and must restore them.
KorFileOps& KorPlatformFile();
// The backend's own operations.
const KorFileOps& KorPlatformFileDefault();

#endif
