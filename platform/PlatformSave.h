// PlatformSave.h - writing a whole file so that a failure or a crash never leaves it half
// written, and the lock that makes read-modify-write of a file safe between processes.
//
// Both run on the steps of the file table (PlatformFile.h), so tests reach every step.
#ifndef KORUTIL_PLATFORM_SAVE_H
#define KORUTIL_PLATFORM_SAVE_H

#include "platform/PlatformFile.h"

// Makes `data` (`size` bytes) the whole contents of the file that `path` names, symbolic
// links followed, keeping the file itself: its owner, permissions and other names.
//
// Where it can, the data go to a new file beside the old one, are flushed to disk, and the
// new file replaces the old one in one step. Where a replacement would break the file's
// identity or cannot be made (several names, a folder it may not write, the file open
// elsewhere, no room for a longer name), the file is written in place: first grown to the
// new length, so that a full disk fails before an old byte is overwritten, then written, cut
// to length and flushed. A file that does not exist yet is created and written directly.
//
// Returns 1 when the data are saved. On failure returns 0 with the system's error code in
// *error (when not null); the old contents are whole again and whatever the save created is
// gone. A file this process may not write is refused.
int KorSaveFile(const char* path, const void* data, long size, int* error);

// Opens the existing file at `path` and waits until this process alone holds its lock. The
// lock holds until the returned handle is closed; it binds only those who take it the same
// way. Returns KOR_FILE_NONE, with the system's error in *error, when the file cannot be
// opened or locked.
KorFile KorOpenLocked(const char* path, int* error);

#endif
