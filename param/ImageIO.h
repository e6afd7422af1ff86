// ImageIO.h - the field writer and reader behind every binary image of the library.
//
// Images are packed fields in the machine's byte order; with the swap flag set, every
// multi-byte field is reversed as one unit (KorUtilSwap) on its way in or out. Texts are
// their bytes and a zero byte, never reversed. The byte-order rule lives here and nowhere
// else.
#ifndef KORUTIL_PARAM_IMAGEIO_H
#define KORUTIL_PARAM_IMAGEIO_H

#include <cstdint>

// Writes fields at a cursor. The caller provides room for all of them (GetSize bytes).
class KorImageWriter {
public:
  KorImageWriter(unsigned char* cursor, int swap) : m_cursor(cursor), m_swap(swap) {}

  // Copies `width` bytes of `data`, reversed when swapping.
  void PutField(const void* data, unsigned width);
  void PutI32(std::int32_t value) { PutField(&value, 4); }
  void PutU32(std::uint32_t value) { PutField(&value, 4); }
  void PutF32(float value) { PutField(&value, 4); }
  void PutF64(double value) { PutField(&value, 8); }
  // The text and its zero byte; null is written as the empty text.
  void PutText(const char* text);

  unsigned char* Cursor() const { return m_cursor; }

private:
  unsigned char* m_cursor;
  int m_swap;
};

// Reads fields from a cursor. A trusted reader has no end and never fails; a checked reader
// knows how many bytes remain and fails, once and for good, at the first field that does not
// fit, at a text without its zero byte, at a count that cannot fit, or past the nesting
// limit. After a failure every read fails and leaves its output untouched.
class KorImageReader {
public:
  // Deepest nesting of images (descriptors inside device tables inside descriptors, ...)
  // that a checked reader accepts. Device tables and descriptors each count one level, so
  // this admits 32 levels of device tables, each with its level of descriptors.
  static const int kMaxDepth = 64;

  KorImageReader(unsigned char* cursor, int swap)  // trusted
      : m_cursor(cursor), m_end(0), m_swap(swap), m_checked(false), m_failed(false), m_depth(0) {}
  KorImageReader(unsigned char* cursor, unsigned long length, int swap)  // checked
      : m_cursor(cursor), m_end(cursor ? cursor + length : cursor), m_swap(swap), m_checked(true),
        m_failed(cursor == 0), m_depth(0) {}

  bool Checked() const { return m_checked; }
  bool Failed() const { return m_failed; }
  void Fail() { m_failed = true; }
  int Swap() const { return m_swap; }
  unsigned char* Cursor() const { return m_cursor; }
  // Bytes left before the end; a trusted reader reports the largest number.
  unsigned long Remaining() const;

  // Copies `width` bytes to `out`, reversed when swapping.
  bool GetField(void* out, unsigned width);
  bool GetI32(std::int32_t& value) { return GetField(&value, 4); }
  bool GetU32(std::uint32_t& value) { return GetField(&value, 4); }
  bool GetF32(float& value) { return GetField(&value, 4); }
  bool GetF64(double& value) { return GetField(&value, 8); }
  // The next 4-byte signed field without moving the cursor.
  bool PeekI32(std::int32_t& value);
  // A text inside the image: `text` points at it, the cursor moves past its zero byte.
  bool GetText(const char*& text);
  // Whether `count` items of at least `minBytes` bytes each can still follow.
  bool CanHold(std::uint32_t count, unsigned long minBytes);

  // Nesting: Enter before reading a nested image, Leave after it. A checked reader fails
  // when the depth passes kMaxDepth.
  bool Enter();
  void Leave() { --m_depth; }

  // Limits a checked reader to the next `length` bytes (an image that states its own size).
  // Returns the previous end for Restore; fails when fewer bytes remain.
  unsigned char* Limit(unsigned long length);
  void Restore(unsigned char* end) {
    if (m_checked) m_end = end;
  }

private:
  bool Need(unsigned long bytes);

  unsigned char* m_cursor;
  unsigned char* m_end;  // checked readers only
  int m_swap;
  bool m_checked;
  bool m_failed;
  int m_depth;
};

#endif
