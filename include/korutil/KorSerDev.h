// KorSerDev.h - serialization devices: one byte-stream interface over files and memory.
//
// Every device offers block transfers and CR LF text records, independent read and write
// positions, a defined size (the valid bytes of the stream) and a status code that every
// seek and transfer sets. With encoding on, each stored byte is combined (XOR) with the byte
// of a fixed 256-byte key table chosen by its stream position, so a stream written with
// encoding on must be read with it on, by a program that uses the very same key table.
//
// Copies of a device share its file, memory block or buffer and keep positions and status
// of their own; the shared store is released (and a buffered file written back) once, by
// the last device that uses it.
#ifndef KORUTIL_KORSERDEV_H
#define KORUTIL_KORSERDEV_H

#include <korutil/KorFrame.h>

#include <stdint.h>

// Outcome of the last seek or transfer of a device.
enum SDERROR : int32_t {
  SDERR_OK = 0,         // succeeded
  SDERR_IO = 1,         // the store failed (open, position, short read or write, memory), or
                        // the request was refused (negative count, null buffer)
  SDERR_SEEK = 2,       // a seek outside 0 .. defined size was refused; position unchanged
  SDERR_FULL = 3,       // a fixed memory block is full; the write was cut at its capacity
  SDERR_EOF = 4,        // a read reached the end of the data before it was satisfied
  SDERR_TRUNCATED = 5,  // a text record did not fit the buffer; the rest was skipped
};

// Open modes of the file-backed devices.
enum SDMODE : int32_t {
  SDMODE_READ = 0,    // an existing file, read only
  SDMODE_CREATE = 1,  // create the file or empty an existing one; read and write
  SDMODE_APPEND = 2,  // an existing file, read and write; writing starts at its end
};

struct KorSerDevFileStore;
struct KorSerDevHeapStore;

// The abstract device. Positions and sizes are byte offsets from the start of the stream,
// from 0 to 2^31 - 1; a request that would pass that end is refused with SDERR_IO.
class KORUTIL_API KorSerDev {
public:
  KorSerDev();
  KorSerDev(const KorSerDev& other);
  KorSerDev& operator=(const KorSerDev& other);
  virtual ~KorSerDev();

  virtual long GetMaxSerDev();         // the size limit, -1 for none
  virtual long GetMaxDefinedSerDev();  // the defined size
  virtual char* GetDelimiterString();  // a static "\r\n"; do not modify
  virtual long TellRead();
  virtual long TellWrite();
  virtual SDERROR GetStatus();
  // Move a position to `offset`, from 0 to the defined size; outside that the status becomes
  // SDERR_SEEK and the position stays. Return the position after the call.
  virtual long SeekRead(long offset);
  virtual long SeekWrite(long offset);
  // Copies the rest of `source` (from its read position) in chunks of 2048 bytes while the
  // source's status is SDERR_OK. Returns the sum of this device's write results.
  virtual long Append(KorSerDev* source);

  // Write `count` bytes at the write position; read up to `count` bytes from the read position.
  virtual long PutBlock(char* block, long count) = 0;
  virtual long GetBlock(char* block, long count) = 0;
  // Write `text` and CR LF as one record; read one record into `buffer` of `size` bytes,
  // NUL-terminated, never writing more than `size` bytes.
  virtual long PutString(char* text) = 0;
  virtual long GetString(char* buffer, long size) = 0;

  void SetEncoding(int encoding);  // non-zero scrambles from the next transfer on

  static const char cDelimiter1;           // CR, first byte of a record end
  static const char cDelimiter2;           // LF, second byte of a record end
  static char* const lpszDelimiterString;  // "\r\n"; read-only

protected:
  friend struct KorSerDevBook;  // the shared bookkeeping of the devices' transfers

  int32_t m_lMaxSize;      // the most bytes the device holds, -1 for no limit
  int32_t m_lDefinedSize;  // valid bytes in the stream
  int32_t m_lReadPos;
  int32_t m_lWritePos;
  SDERROR m_status;
  int32_t m_nEncoding;  // non-zero: scramble stored bytes
};

// A device over the caller's memory block of fixed capacity. The device never allocates,
// moves or frees the block; the caller keeps it alive for the device's life.
class KORUTIL_API KorMemSerDev : public KorSerDev {
public:
  // `block` of `capacity` bytes whose first `defined` bytes are valid. A null block (with a
  // capacity above 0), a negative capacity or a defined size outside 0 .. capacity gives a
  // device without block: capacity 0, status SDERR_IO.
  KorMemSerDev(char* block, long capacity, long defined);
  KorMemSerDev(const KorMemSerDev& other);
  KorMemSerDev& operator=(const KorMemSerDev& other);
  virtual ~KorMemSerDev();

  virtual long PutBlock(char* block, long count);
  virtual long GetBlock(char* block, long count);
  virtual long PutString(char* text);
  virtual long GetString(char* buffer, long size);

private:
  char* m_pBlock;
};

// A device over an open file; every transfer positions the file first, nothing is buffered.
class KORUTIL_API KorFileSerDev : public KorSerDev {
public:
  KorFileSerDev(char* path, SDMODE mode);
  KorFileSerDev(const KorFileSerDev& other);
  KorFileSerDev& operator=(const KorFileSerDev& other);
  virtual ~KorFileSerDev();

  virtual long PutBlock(char* block, long count);
  virtual long GetBlock(char* block, long count);
  virtual long PutString(char* text);
  virtual long GetString(char* buffer, long size);

private:
  KorSerDevFileStore* m_pFile;  // the shared open file, or null
};

// The common base of the devices that keep the whole stream in one movable memory block,
// grown to the end of every write that passes it.
class KORUTIL_API KorHeapSerDev : public KorSerDev {
public:
  KorHeapSerDev(const KorHeapSerDev& other);
  KorHeapSerDev& operator=(const KorHeapSerDev& other);

  // The block's handle (a global-memory handle on Windows, the bytes' address elsewhere), or
  // null. Valid until a write resizes the block or the last sharing device is destroyed.
  void* GetHandle();

  virtual long PutBlock(char* block, long count);
  virtual long GetBlock(char* block, long count);
  virtual long PutString(char* text);
  virtual long GetString(char* buffer, long size);

protected:
  KorHeapSerDev();
  virtual ~KorHeapSerDev();

  KorSerDevHeapStore* m_pStore;  // the shared block, or null
};

// A growable in-memory stream.
class KORUTIL_API KorHandleSerDev : public KorHeapSerDev {
public:
  KorHandleSerDev();
  KorHandleSerDev(const KorHandleSerDev& other);
  KorHandleSerDev& operator=(const KorHandleSerDev& other);
  virtual ~KorHandleSerDev();
};

// A file loaded whole into memory at construction and, when the stream was changed (or the
// mode was SDMODE_CREATE), written back whole when the last sharing device is destroyed.
// The write-back goes to a new file beside the old one that replaces it only once complete;
// when it fails the old file stays whole and "Error saving file" is shown once.
class KORUTIL_API KorBufferedFileSerDev : public KorHeapSerDev {
public:
  // `path` must be shorter than 255 characters; a longer or null path, or an unknown mode,
  // opens nothing and gives status SDERR_IO.
  KorBufferedFileSerDev(char* path, SDMODE mode);
  KorBufferedFileSerDev(const KorBufferedFileSerDev& other);
  KorBufferedFileSerDev& operator=(const KorBufferedFileSerDev& other);
  virtual ~KorBufferedFileSerDev();
};

#endif
