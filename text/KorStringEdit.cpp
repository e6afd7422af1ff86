// KorStringEdit.cpp - appending, inserting, deleting, raw blocks and line counts of KorString.
//
// Every edit that may outgrow the block goes through Splice. A long block grows through the
// heap's reallocate, which keeps the text at its start and moves large blocks without copying
// their pages. When an argument points into this string's own block, growth goes through
// ReAlloc with free = 0 instead: the old block stays alive until its text has been copied, so
// the argument reads as if it had been copied before the call. Each edit records the new text
// length in the block, so the next append starts from it instead of measuring the whole text again.
#include <korutil/KorString.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/StringBlock.h"

namespace {

// The bytes just copied into `block` may hold zeros: the text ends at the first one.
void StoreBlockLength(KorString::StringAlloc* block, int n) {
  const char* text = KorStringText(block);
  const void* zero = std::memchr(text, 0, static_cast<std::size_t>(n));
  KorStringStoreLength(block, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text)
                                   : static_cast<std::size_t>(n));
}

// Makes room in `block`, whose text has `length` characters, for `count` more by resizing
// it, when that keeps every observable result: `block` is long and too small, and the `count`
// bytes at `text` lie outside it. The capacity is the one ReAlloc gives. True when it acted:
// then `block` holds the old text with room for the rest, or is null (the request failed and
// the old block is released, or the capacity is beyond what a block holds). False when
// nothing was done.
bool GrowLong(KorString::StringAlloc*& block, std::size_t length, const char* text,
              std::size_t count) {
  if (!KorStringIsLong(block) || KorStringOverlapsBlock(block, text, count)) return false;
  const std::size_t wanted = length + count;
  std::uint32_t capacity;
  std::memcpy(&capacity, reinterpret_cast<const unsigned char*>(block) + 1, sizeof capacity);
  if (capacity > wanted) return false;  // it fits: the caller edits in place
  const unsigned long long grown = KorStringGrowthCapacity(wanted);
  if (grown > kKorStringMaxCapacity) {
    KorReleaseStringBlock(block);
    block = 0;
    return true;
  }
  block = KorStringResizeLong(block, static_cast<unsigned int>(grown), length);
  return true;
}

}  // namespace

int KorString::Splice(const char* text, unsigned long count, unsigned long at, int keep) {
  const std::size_t length = keep ? KorStringLength(m_pBlock) : 0;
  const std::size_t total = length + count;
  if (total == 0 || total > kKorStringMaxLength) {
    Alloc(0, 0, 1);  // empty, or as if the memory request had failed
    return 1;
  }
  if (keep && GrowLong(m_pBlock, length, text, count)) {
    if (m_pBlock) {
      char* grown = GetStringData(m_pBlock);
      if (at < length) std::memmove(grown + at + count, grown + at, length - at);
      std::memcpy(grown + at, text, count);
      grown[total] = 0;
      KorStringStoreLength(m_pBlock, total);
    }
    return 1;
  }
  StringAlloc* old = m_pBlock;
  if (ReAlloc(static_cast<long>(total), 0) == 0) {
    // It fits. memmove copes with a source in this block; an insertion is appended first
    // and then turned into place, so the source is read before anything moves.
    char* data = GetStringData(m_pBlock);
    std::memmove(data + length, text, count);
    data[total] = 0;
    if (at < length) std::rotate(data + at, data + length, data + total);
    KorStringStoreLength(m_pBlock, total);
    return 1;
  }
  if (m_pBlock) {  // a new block; the old one, still alive, is read from and then released
    char* fresh = GetStringData(m_pBlock);
    const char* before = old ? GetStringData(old) : 0;
    if (before) std::memcpy(fresh, before, at);
    std::memcpy(fresh + at, text, count);
    if (before) std::memcpy(fresh + at + count, before + at, length - at);
    fresh[total] = 0;
    KorStringStoreLength(m_pBlock, total);
  }
  KorReleaseStringBlock(old);  // also when the request failed: nobody else holds it
  return 1;
}

int KorString::AppendRun(const char* text, unsigned long count) {
  if (count == 0) return 1;
  if (KorStringAppendInPlace(m_pBlock, text, count)) return 1;  // the common case
  return Splice(text, count, static_cast<unsigned long>(KorStringLength(m_pBlock)), 1);
}

int KorString::AppendChar(char c) {
  if (c == 0) return 1;
  const char text[2] = {c, 0};
  return AppendRun(text, 1);
}

int KorString::AppendText(char* text) {
  if (!text) return 1;
  if (KorStringAppendTextInPlace(m_pBlock, text)) return 1;  // the common case, without a call
  // Everything else out of line, so that the common case saves no registers.
  const auto general = [](KorString * string, const char* rest) __attribute__((noinline)) {
    return string->AppendRun(rest, std::strlen(rest));
  };
  return general(this, text);
}

int KorString::NAppendText(char* text, int n) {
  if (!text || n <= 0) return 1;
  int count = 0;
  while (count < n && text[count]) ++count;  // never reads past the first n characters
  return AppendRun(text, static_cast<unsigned long>(count));
}

int KorString::InsertText(char* text, long pos) {
  if (!text || !*text) return 1;
  if (!m_pBlock) return SetText(text);
  const std::size_t length = KorStringLength(m_pBlock);
  // A position outside the text is cut into it: before the first or after the last character.
  const std::size_t at =
      pos < 0 ? 0
              : (static_cast<unsigned long>(pos) > length ? length : static_cast<std::size_t>(pos));
  return Splice(text, static_cast<unsigned long>(std::strlen(text)), static_cast<unsigned long>(at),
                1);
}

void KorString::DeleteText(long pos, long count) {
  if (count <= 0 || pos < 0 || !m_pBlock) return;
  char* data = GetStringData(m_pBlock);
  const unsigned long length = static_cast<unsigned long>(KorStringLength(m_pBlock));
  const unsigned long from = static_cast<unsigned long>(pos);
  const unsigned long n = static_cast<unsigned long>(count);
  // A range that runs past the end deletes nothing; it is not cut to fit.
  if (from > length || n > length - from) return;
  if (length <= n) {
    Alloc(0, 0, 1);
    return;
  }
  std::memmove(data + from, data + from + n, length - from - n + 1);
  KorStringStoreLength(m_pBlock, length - n);
}

int KorString::SetBlock(char* data, int n) {
  // No bytes, or no place to take them from: the string is left empty.
  if (n <= 0 || !data) {
    Alloc(0, 0, 1);
    return 1;
  }
  Splice(data, static_cast<unsigned long>(n), 0, 0);
  if (m_pBlock) StoreBlockLength(m_pBlock, n);
  return 1;
}

int KorString::VSize() {
  const char* text = GetStringData(m_pBlock);
  if (!text || !*text) return 0;
  int lines = 1;
  for (; *text; ++text)
    if (text[0] == '\r' && text[1] == '\n') ++lines;
  return lines;
}
