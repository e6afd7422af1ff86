// Win32File.cpp - files through the 16-bit-compatible file calls of the kernel.
#include "platform/PlatformFile.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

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

HANDLE Native(KorFile file) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file)); }

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The file keeps its ACLs, attributes and creation time: ReplaceFileA gives them to the
// file that comes in. A file open elsewhere without delete sharing makes it fail with both
// files as they were.
int Replace(const char* from, const char* to) {
  if (!from || !to) return 0;
  if (GetFileAttributesA(to) == INVALID_FILE_ATTRIBUTES && Missing(GetLastError()))
    return MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH) ? 1 : 0;
  // A file open elsewhere without delete sharing cannot be replaced: find that out before
  // ReplaceFileA starts, so that nothing of its work is left behind.
  HANDLE probe = CreateFileA(to, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(probe);
  if (ReplaceFileA(to, from, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) return 1;
  // The old file is gone but the new one could not take its name: give it the name now.
  if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 1 : 0;
  return 0;
}

int Remove(const char* path) { return path && DeleteFileA(path) ? 1 : 0; }

bool CopyPath(const char* text, char* out, unsigned size) {
  const std::size_t length = std::strlen(text);
  if (length >= size) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::memcpy(out, text, length + 1);
  return true;
}

HANDLE OpenForQuery(const char* path) {
  return CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

typedef DWORD(WINAPI* FinalPathFn)(HANDLE, LPSTR, DWORD, DWORD);

// Only a path through a symbolic link is rewritten; any other stays as the caller wrote it,
// so that it keeps within the length the 16-bit-compatible calls accept.
int Resolve(const char* path, char* out, unsigned size) {
  if (!path || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return CopyPath(path, out, size) ? 1 : 0;
  FinalPathFn finalPath = reinterpret_cast<FinalPathFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA")));
  HANDLE h = finalPath ? OpenForQuery(path) : INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) return CopyPath(path, out, size) ? 1 : 0;
  char final[KOR_SAVE_PATH_SIZE];
  const DWORD n = finalPath(h, final, sizeof final, 0 /* FILE_NAME_NORMALIZED, VOLUME_NAME_DOS */);
  CloseHandle(h);
  if (n == 0 || n >= sizeof final) return CopyPath(path, out, size) ? 1 : 0;
  const char* text = final;
  if (std::strncmp(text, "\\\\?\\UNC\\", 8) == 0) {
    text += 6;
    final[6] = '\\';  // "\\server\share..."
  } else if (std::strncmp(text, "\\\\?\\", 4) == 0) {
    text += 4;
  }
  return CopyPath(text, out, size) ? 1 : 0;
}

int Inspect(const char* path, KorFileFacts* facts) {
  facts->exists = facts->links = facts->writable = 0;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return Missing(GetLastError()) ? 1 : 0;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  facts->exists = 1;
  facts->links = 1;
  HANDLE h = OpenForQuery(path);
  if (h != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(h, &info)) facts->links = static_cast<int>(info.nNumberOfLinks);
    CloseHandle(h);
  }
  facts->writable = attributes & FILE_ATTRIBUTE_READONLY ? 0 : 1;
  if (!facts->writable) SetLastError(ERROR_ACCESS_DENIED);
  return 1;
}

KorFile CreateBeside(const char* target, char* name, unsigned size) {
  char folder[MAX_PATH];
  const char* slash = std::strrchr(target, '\\');
  const char* other = std::strrchr(target, '/');
  if (!slash || (other && other > slash)) slash = other;
  const std::size_t length = slash ? static_cast<std::size_t>(slash - target) + 1 : 0;
  if (length + 14 >= sizeof folder || size < MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return KOR_FILE_NONE;
  }
  if (length) {
    std::memcpy(folder, target, length);
    folder[length] = 0;
  } else {
    std::strcpy(folder, ".");
  }
  if (!GetTempFileNameA(folder, "kor", 0, name)) return KOR_FILE_NONE;
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    DeleteFileA(name);
    SetLastError(error);
    return KOR_FILE_NONE;
  }
  return static_cast<KorFile>(reinterpret_cast<intptr_t>(h));
}

// SetEndOfFile takes the room on disk: a full disk fails here.
int Resize(KorFile file, long length) {
  LARGE_INTEGER at;
  at.QuadPart = length;
  return file != KOR_FILE_NONE && length >= 0 &&
                 SetFilePointerEx(Native(file), at, nullptr, FILE_BEGIN) &&
                 SetEndOfFile(Native(file))
             ? 1
             : 0;
}

int Flush(KorFile file) { return file != KOR_FILE_NONE && FlushFileBuffers(Native(file)) ? 1 : 0; }

// The file system journals its folders; the replacement was written through.
int FlushFolder(const char*) { return 1; }

// One byte far past any data: the lock is enforced by the system, and on the data itself it
// would stop this process's own writes through other handles.
int Lock(KorFile file) {
  OVERLAPPED at = {};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  return file != KOR_FILE_NONE && LockFileEx(Native(file), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)
             ? 1
             : 0;
}

int IsFileAt(KorFile file, const char* path) {
  BY_HANDLE_FILE_INFORMATION open, named;
  if (file == KOR_FILE_NONE || !path || !GetFileInformationByHandle(Native(file), &open)) return 0;
  HANDLE h = OpenForQuery(path);
  if (h == INVALID_HANDLE_VALUE) return 0;
  const BOOL known = GetFileInformationByHandle(h, &named);
  CloseHandle(h);
  return known && open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                 open.nFileIndexHigh == named.nFileIndexHigh &&
                 open.nFileIndexLow == named.nFileIndexLow
             ? 1
             : 0;
}

int LastError() { return static_cast<int>(GetLastError()); }

void DescribeError(int error, char* out, unsigned size) {
  if (!out || size == 0) return;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(error), 0, out, size, nullptr);
  if (n >= size) n = size - 1;
  while (n > 0 &&
         (out[n - 1] == '\r' || out[n - 1] == '\n' || out[n - 1] == ' ' || out[n - 1] == '.'))
    --n;
  out[n] = 0;
}

const KorFileOps kDefault = {Open,    Seek,        Read,    Write,    Close,        Exists,
                             Replace, Remove,      Resolve, Inspect,  CreateBeside, Resize,
                             Flush,   FlushFolder, Lock,    IsFileAt, LastError,    DescribeError};
KorFileOps current = kDefault;

}  // namespace

KorFileOps& KorPlatformFile() { return current; }
const KorFileOps& KorPlatformFileDefault() { return kDefault; }
