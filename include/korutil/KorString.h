// KorString.h - the library's single-byte text string.
//
// A KorString holds a NUL-terminated text in one heap block that starts with a compact
// header (see StringAlloc), or no block at all for the empty text. Printf formats through
// one process-wide scratch buffer of 32 KiB guarded by one lock.
#ifndef KORUTIL_KORSTRING_H
#define KORUTIL_KORSTRING_H

#include <korutil/KorFrame.h>

#include <cstdarg>

class KorSerDev;
struct KorLock;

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

  KorString(const char* text = 0);
  KorString(unsigned int capacity);  // always a long block of capacity max(capacity, 21)
  KorString(const KorString& other);
  ~KorString();

  KorString& operator=(const KorString& other);
  KorString& operator=(const char* text);
  operator char*();  // the text; a static empty text for a string without block

  int operator==(const char* text);  // 0 for a null text
  int operator==(KorString& other);

  unsigned int Alloc(unsigned int size, int keep, int free);
  unsigned int GetAllocLen();
  int Printf(const char* format, ...);
  int Printf(unsigned int id, HINSTANCE instance, ...);
  int SetText(HINSTANCE instance, unsigned int id);
  int SetText(const char* text);
  char* GetStringPointer();  // never null
  int Empty();
  static void CleanUp();  // releases the scratch buffer and its lock

  // Editing and measuring.
  int AppendChar(char c);
  int AppendText(char* text);
  int NAppendText(char* text, int n);
  int InsertText(char* text, long pos);
  void DeleteText(long pos, long count);
  int SetBlock(char* data, int n);
  int SetTextFromWindow(HWND window);
  int SetTextFromListbox(HWND listBox);
  int SetTextFromLBIndex(HWND listBox, int index);
  int HSize(HDC dc);
  int VSize();

  // Transfer through serialization devices.
  int PutText(KorSerDev* device);
  int SetTextFromSerDev(KorSerDev* device);
  int PutShortText(KorSerDev* device);
  int SetShortTextFromSerDev(KorSerDev* device);
  int WriteText(KorSerDev* device);
  int SetText(KorSerDev* device, long count);

private:
  int ReAlloc(long length, int free);
  char* GetStringData(StringAlloc* block);
  // Appends the first `count` characters at `text` (which may lie in this string's block).
  int AppendRun(const char* text, unsigned long count);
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
