// KorStringTransfer.cpp - KorString text written to and read from serialization devices.
//
// Three forms: a long record (32-bit length in machine byte order, then the text), a short
// record (length modulo 256 in one byte, then that many leading characters) and the raw
// text. Only the device's block transfers are used; the device applies its own positions,
// scrambling and status, which callers read themselves. Readers always return 1; when a
// device delivers fewer bytes than asked, the string holds the bytes that did arrive.
#include <korutil/KorSerDev.h>
#include <korutil/KorString.h>

#include <cstdint>
#include <cstring>

#include "text/StringBlock.h"

namespace {

// Longest text a record can describe.
const std::size_t kMaxRecordText = 0x7FFFFFFF;

// The number of bytes to reserve for a read of `count` bytes: a length taken from a stream
// is untrusted, and no device delivers more than it still holds, so a hostile length costs
// no more memory than the stream itself.
long ReadableCount(KorSerDev* device, long count) {
  const long left = device->GetMaxDefinedSerDev() - device->TellRead();
  if (left <= 0) return 0;
  return count < left ? count : left;
}

// Reads up to `count` bytes into `text`, which has room for `readable` =
// ReadableCount(device, count) bytes (`text` may be null when that is 0); returns the number
// that arrived. When the stream holds fewer than `count`, a one-byte read at its end leaves
// the device's status as one read of `count` bytes would have (SDERR_EOF).
long ReadRecordText(KorSerDev* device, char* text, long count, long readable) {
  long got = readable > 0 ? device->GetBlock(text, readable) : 0;
  if (got < 0 || got > readable) got = 0;
  if (got == readable && readable < count) {
    char probe;
    device->GetBlock(&probe, 1);
  }
  return got;
}

}  // namespace

int KorString::PutText(KorSerDev* device) {
  if (!device) return 0;
  char* text = GetStringData(m_pBlock);
  const std::size_t length = KorStringLength(m_pBlock);
  if (length > kMaxRecordText) return 0;
  const int32_t prefix = static_cast<int32_t>(length);
  char bytes[4];
  std::memcpy(bytes, &prefix, sizeof bytes);
  device->PutBlock(bytes, sizeof bytes);  // its outcome shows in the device's status
  if (!m_pBlock || length == 0) return 1;
  return device->PutBlock(text, prefix) == prefix ? 1 : 0;
}

int KorString::SetTextFromSerDev(KorSerDev* device) {
  if (!device) return 0;
  char bytes[4] = {0, 0, 0, 0};
  int32_t length = 0;
  // A prefix cut short by the end of the data reads as length 0.
  if (device->GetBlock(bytes, sizeof bytes) == static_cast<long>(sizeof bytes))
    std::memcpy(&length, bytes, sizeof length);
  return ReadInto(device, length);
}

int KorString::PutShortText(KorSerDev* device) {
  if (!device) return 0;
  char* text = GetStringData(m_pBlock);
  const unsigned char count = static_cast<unsigned char>(KorStringLength(m_pBlock) % 256);
  char byte = static_cast<char>(count);
  device->PutBlock(&byte, 1);  // its outcome shows in the device's status
  if (!m_pBlock || count == 0) return 1;
  return device->PutBlock(text, count) == count ? 1 : 0;
}

int KorString::SetShortTextFromSerDev(KorSerDev* device) {
  if (!device) return 0;
  char byte = 0;
  if (device->GetBlock(&byte, 1) != 1) byte = 0;
  const long count = static_cast<unsigned char>(byte);
  ReAlloc(count, 1);  // 0: no block, nothing more is read
  if (!m_pBlock) return 1;
  char* text = GetStringData(m_pBlock);
  long got = device->GetBlock(text, count);
  if (got < 0 || got > count) got = 0;
  text[got] = 0;
  KorStringForgetLength(m_pBlock);  // the bytes may hold zeros
  return 1;
}

int KorString::WriteText(KorSerDev* device) {
  if (!device) return 0;
  if (!m_pBlock) return 1;
  char* text = GetStringData(m_pBlock);
  const std::size_t length = KorStringLength(m_pBlock);
  if (length > kMaxRecordText) return 0;
  if (length == 0) return 1;
  return device->PutBlock(text, static_cast<long>(length)) == static_cast<long>(length) ? 1 : 0;
}

int KorString::SetText(KorSerDev* device, long count) {
  if (!device) return 0;
  if (count > static_cast<long>(kMaxRecordText)) count = 0;  // beyond any device's stream
  return ReadInto(device, count);
}

int KorString::ReadInto(KorSerDev* device, long count) {
  if (count <= 0) {
    ReAlloc(0, 1);  // no block, nothing is read
    return 1;
  }
  const long readable = ReadableCount(device, count);
  ReAlloc(readable, 1);
  if (readable > 0 && !m_pBlock) return 1;  // memory ran out: the text stays unread
  char* text = GetStringData(m_pBlock);
  const long got = ReadRecordText(device, text, count, readable);
  if (text) text[got] = 0;
  KorStringForgetLength(m_pBlock);  // the bytes may hold zeros
  return 1;
}
