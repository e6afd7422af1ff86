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

namespace {

// Longest text a record can describe.
const std::size_t kMaxRecordText = 0x7FFFFFFF;

}  // namespace

int KorString::PutText(KorSerDev* device) {
  if (!device) return 0;
  char* text = GetStringData(m_pBlock);
  const std::size_t length = text ? std::strlen(text) : 0;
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
  ReAlloc(length, 1);  // 0 or negative: no block, nothing more is read
  if (!m_pBlock) return 1;
  char* text = GetStringData(m_pBlock);
  long got = device->GetBlock(text, length);
  if (got < 0 || got > length) got = 0;
  text[got] = 0;
  return 1;
}

int KorString::PutShortText(KorSerDev* device) {
  if (!device) return 0;
  char* text = GetStringData(m_pBlock);
  const unsigned char count = static_cast<unsigned char>(text ? std::strlen(text) % 256 : 0);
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
  return 1;
}

int KorString::WriteText(KorSerDev* device) {
  if (!device) return 0;
  if (!m_pBlock) return 1;
  char* text = GetStringData(m_pBlock);
  const std::size_t length = std::strlen(text);
  if (length > kMaxRecordText) return 0;
  if (length == 0) return 1;
  return device->PutBlock(text, static_cast<long>(length)) == static_cast<long>(length) ? 1 : 0;
}

int KorString::SetText(KorSerDev* device, long count) {
  if (!device) return 0;
  if (count > static_cast<long>(kMaxRecordText)) count = 0;  // beyond any device's stream
  ReAlloc(count, 1);  // 0 or less: no block, nothing is read
  if (!m_pBlock) return 1;
  char* text = GetStringData(m_pBlock);
  long got = device->GetBlock(text, count);
  if (got < 0 || got > count) got = 0;
  text[got] = 0;
  return 1;
}
