// KorString.h - the library's single-byte text string.
//
// A KorString holds a NUL-terminated text in one heap block that starts with a compact
// header (see StringAlloc), or no block at all for the empty text. Appends take constant
// time on average: a long block also remembers its text length, privately, after its text.
// Printf formats through one process-wide scratch buffer of 32 KiB guarded by one lock.
#ifndef KORUTIL_KORSTRING_H
#define KORUTIL_KORSTRING_H

#include <korutil/KorFrame.h>

#include <cstdarg>

class KorSerDev;
struct KorLock;

// The library's string class: a single-byte text in one heap block (or none when empty).
class KORUTIL_API KorString {
public:
#pragma pack(push, 1)
  // Block header: byte 0 is the number of header bytes after it (0 for a short block of
  // capacity up to 20, 4 for a long one); a long block stores its capacity in those 4 bytes.
  struct KORUTIL_API StringAlloc {
    unsigned char headerSize;  // bytes that follow before the text: 0 or 4
    unsigned int capacity;     // text bytes, terminator included (long blocks only)
    StringAlloc& operator=(const StringAlloc& other);
  };
#pragma pack(pop)

  KorString(const char* text = 0);   // a copy of `text`; null or "" gives no block
  KorString(unsigned int capacity);  // always a long block of capacity max(capacity, 21)
  KorString(const KorString& other);
  ~KorString();

  KorString& operator=(const KorString& other);
  KorString& operator=(const char* text);
  // The text, writable up to GetAllocLen() - 1 characters, now or after later edits in place;
  // a static empty text for a string without block (do not write into that one). Appends
  // then measure the text each time until the block is replaced; read-only callers use
  // GetStringPointer, which keeps appends in constant time.
  operator char*();

  int operator==(const char* text);  // 1 when the texts are equal byte for byte; 0 for null
  int operator==(KorString& other);

  // Gives the string a block of capacity `size` (text bytes, terminator included). `keep`
  // non-zero: the text is kept, cut to size - 1 characters; else the new text is empty.
  // `free` 0: the old block is not released and stays the caller's (who took its address).
  // Returns `size`; 0 for size 0 (the block is released) or when memory ran out (the string
  // is then empty). Nothing changes when the capacity is already `size`.
  unsigned int Alloc(unsigned int size, int keep, int free);
  // The capacity: 0 without block; for a short block the text length + 1.
  unsigned int GetAllocLen();
  // vsprintf-style formatting into this string through the shared scratch buffer (32 KiB,
  // one lock for the process). Returns the number of characters formatted.
  int Printf(const char* format, ...);
  // The same with the format taken from string-table entry `id` of module `instance`.
  int Printf(unsigned int id, HINSTANCE instance, ...);
  // The text of string-table entry `id` of module `instance` ("" when missing). Returns 1.
  int SetText(HINSTANCE instance, unsigned int id);
  // A copy of `text`; null or "" leaves the string without block. Returns 1.
  int SetText(const char* text);
  char* GetStringPointer();  // the text, for reading only; never null
  int Empty();               // 1 when the text is empty
  static void CleanUp();     // releases the scratch buffer and its lock (the library's unload)

  // Editing and measuring. The editing calls return 1; null or empty texts change nothing.
  int AppendChar(char c);  // the character 0 changes nothing
  int AppendText(char* text);
  int NAppendText(char* text, int n);  // at most the first n characters of `text`
  // Inserts `text` before the character at index `pos` (0: at the front); a `pos` outside
  // the text is cut to its nearest end.
  int InsertText(char* text, long pos);
  // Removes `count` characters from index `pos`; a range that runs past the end removes nothing.
  void DeleteText(long pos, long count);
  // The block holds the n bytes at `data` (zero bytes included) and a terminator; the text
  // reads up to the first zero byte. n <= 0 leaves the string without block.
  int SetBlock(char* data, int n);
  int SetTextFromWindow(HWND window);    // the window's text
  int SetTextFromListbox(HWND listBox);  // every item, each followed by CR LF
  // One list-box item: `index`, or the selected one for a negative index. 0 (and an empty
  // text) when that asks for the selection and nothing is selected, else 1.
  int SetTextFromLBIndex(HWND listBox, int index);
  int HSize(HDC dc);  // the text's width in logical units on `dc`
  int VSize();        // lines: 0 for "", else 1 + the number of CR LF pairs

  // Transfer through serialization devices, by their block transfers at the device's
  // positions; the device's status tells about failures. The Put/Write calls return 1 when
  // every text byte was written, the reads return 1.
  int PutText(KorSerDev* device);            // a 32-bit length (machine order), then the text
  int SetTextFromSerDev(KorSerDev* device);  // reads what PutText wrote
  // An 8-bit length (the length modulo 256), then that many leading characters.
  int PutShortText(KorSerDev* device);
  int SetShortTextFromSerDev(KorSerDev* device);  // reads what PutShortText wrote
  int WriteText(KorSerDev* device);               // the text bytes alone
  int SetText(KorSerDev* device, long count);     // `count` bytes as the text

private:
  int ReAlloc(long length, int free);
  char* GetStringData(StringAlloc* block);
  // Makes the next `count` bytes of `device` the text; never reserves more than the device
  // still holds. The readers of long records and raw text share it.
  int ReadInto(KorSerDev* device, long count);
  // Appends the first `count` characters at `text` (which may lie in this string's block).
  int AppendRun(const char* text, unsigned long count);
  // Puts the first `count` characters at `text` (which may lie in this string's block) at
  // position `at` of the text when `keep` is set, or makes them the whole text (`at` is then
  // 0). The one place where an edit that outgrows the block gets a bigger one.
  int Splice(const char* text, unsigned long count, unsigned long at, int keep);
  // Printf's body: the format is `format`, or string-table entry `id` of `instance` when
  // `fromResource` is set (looked up inside the lock).
  int FormatV(bool fromResource, const char* format, unsigned int id, HINSTANCE instance,
              va_list args);
  // Makes sure the scratch buffer and its lock exist; 0 when either cannot be had.
  static int OpenScratch();

  StringAlloc* m_pBlock;  // the allocation block, or null for the empty text

  static char* m_pszStaticBuffer;  // Printf's scratch buffer, 0x8000 bytes, or null
  static KorLock* m_cs;            // guards m_pszStaticBuffer
};

#endif
