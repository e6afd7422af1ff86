// KorString.cpp - storage of KorString: the block header, construction, assignment,
// comparison and the allocation primitives.
//
// A block is one heap request: a header-size byte, then (long form only) the capacity as
// an unaligned 32-bit value, then the text, then (long form only) the private trailer with
// the known text length (StringBlock.h). Short blocks (capacity up to 20) do not record
// their capacity; the class reports their text length plus 1 instead.
#include <korutil/KorString.h>

#include <cstring>

#include "text/StringBlock.h"

namespace {

const unsigned int kShortLimit = kKorStringShortLimit;
const unsigned char kLongHeader = kKorStringLongHeader;

char charEmpty[1];     // handed out by operator char* for a string without block
char pointerEmpty[1];  // handed out by GetStringPointer for a string without block

}  // namespace

KorString::StringAlloc& KorString::StringAlloc::operator=(const StringAlloc& other) {
  headerSize = other.headerSize;
  capacity = other.capacity;
  return *this;
}

KorString::KorString(const char* text) : m_pBlock(0) { SetText(text); }

KorString::KorString(unsigned int capacity) : m_pBlock(0) {
  Alloc(capacity > kShortLimit ? capacity : kShortLimit + 1, 0, 1);
}

KorString::KorString(const KorString& other) : m_pBlock(0) { *this = other; }

KorString::~KorString() { KorReleaseStringBlock(m_pBlock); }

KorString& KorString::operator=(const KorString& other) {
  if (&other == this) return *this;
  KorString& source = const_cast<KorString&>(other);
  SetText(source.GetStringData(source.m_pBlock));
  return *this;
}

KorString& KorString::operator=(const char* text) {
  SetText(text);
  return *this;
}

KorString::operator char*() {
  if (m_pBlock) {
    // The caller may write the text from now on, even after later in-place edits.
    KorStringExpose(m_pBlock);
    return GetStringData(m_pBlock);
  }
  // Cleared on every hand-out: a caller may have written into it. Stored atomically
  // because every string of the process shares it.
  __atomic_store_n(&charEmpty[0], 0, __ATOMIC_RELAXED);
  return charEmpty;
}

int KorString::operator==(const char* text) {
  if (!text) return 0;
  return std::strcmp(GetStringPointer(), text) == 0;
}

int KorString::operator==(KorString& other) {
  return std::strcmp(GetStringPointer(), other.GetStringPointer()) == 0;
}

char* KorString::GetStringData(StringAlloc* block) {
  if (!block) return 0;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(block);
  return reinterpret_cast<char*>(bytes + 1 + bytes[0]);
}

unsigned int KorString::GetAllocLen() {
  if (!m_pBlock) return 0;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(m_pBlock);
  if (bytes[0] == kLongHeader) {
    unsigned int capacity;
    std::memcpy(&capacity, bytes + 1, sizeof capacity);
    return capacity;
  }
  return static_cast<unsigned int>(std::strlen(GetStringData(m_pBlock))) + 1;
}

unsigned int KorString::Alloc(unsigned int size, int keep, int free) {
  if (size == 0) {
    KorReleaseStringBlock(m_pBlock);
    m_pBlock = 0;
    return 0;
  }
  const unsigned int oldCapacity = GetAllocLen();
  if (oldCapacity == size) return size;

  StringAlloc* old = m_pBlock;
  const bool isShort = size <= kShortLimit;
  if (keep && free && !isShort && KorStringIsLong(old) && size <= kKorStringMaxCapacity) {
    // The text stays at the start of the block: resize it in place of a copy.
    const std::size_t length =
        KorStringLengthWithin(old, (size < oldCapacity ? size : oldCapacity) - 1);
    m_pBlock = KorStringResizeLong(old, size, length);
    return m_pBlock ? size : 0;
  }
  unsigned char* bytes = 0;
  if (size <= kKorStringMaxCapacity)
    bytes = static_cast<unsigned char*>(KorPlatformHeap().allocate(KorStringBlockSize(size)));
  if (!bytes) {
    // The string ends without block; an old block the caller did not take is released.
    if (free) KorReleaseStringBlock(old);
    m_pBlock = 0;
    return 0;
  }
  if (isShort) {
    bytes[0] = 0;
  } else {
    bytes[0] = kLongHeader;
    std::memcpy(bytes + 1, &size, sizeof size);
    unsigned char* trailer = bytes + 1 + kLongHeader + size;
    trailer[0] = 0;
    trailer[1] = kKorLengthUnknown;  // a fresh block is never exposed
  }
  m_pBlock = reinterpret_cast<StringAlloc*>(bytes);
  char* text = GetStringData(m_pBlock);
  text[0] = 0;

  std::size_t length = 0;
  if (keep && old) {
    // The old text up to its terminator, at most n characters.
    const char* oldText = GetStringData(old);
    const std::size_t n = (size < oldCapacity ? size : oldCapacity) - 1;
    length = KorStringLengthWithin(old, n);
    std::memcpy(text, oldText, length);
    text[length] = 0;
  }
  KorStringStoreLength(m_pBlock, length);
  if (free) KorReleaseStringBlock(old);
  return size;
}

int KorString::ReAlloc(long length, int free) {
  if (length <= 0) {
    Alloc(0, 0, free);
    return 1;
  }
  const unsigned long long wanted = static_cast<unsigned long long>(length);
  if (GetAllocLen() > wanted) return 0;
  const unsigned long long capacity = KorStringGrowthCapacity(wanted);
  // A capacity beyond what a block can hold is a failed request: the string ends empty.
  if (capacity > kKorStringMaxCapacity) {
    if (free) KorReleaseStringBlock(m_pBlock);
    m_pBlock = 0;
    return 1;
  }
  Alloc(static_cast<unsigned int>(capacity), 0, free);
  return 1;
}

int KorString::SetText(const char* text) {
  if (text == GetStringData(m_pBlock)) return 1;
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length > kKorStringMaxLength) {
    Alloc(0, 0, 1);
    return 1;
  }
  return Splice(text, static_cast<unsigned long>(length), 0, 0);
}

int KorString::SetText(HINSTANCE instance, unsigned int id) {
  return SetText(KorUtilString(instance, id & 0xFFFF));
}

char* KorString::GetStringPointer() {
  if (m_pBlock) return GetStringData(m_pBlock);
  return pointerEmpty;
}

int KorString::Empty() { return !m_pBlock || GetStringData(m_pBlock)[0] == 0; }
