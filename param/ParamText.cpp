// ParamText.cpp - owned text copies of the parameter classes.
#include "param/ParamText.h"

#include <cstring>

#include "platform/PlatformHeap.h"

char* KorParamCopyText(const char* text) {
  if (!text) return 0;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(KorPlatformHeap().allocate(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

char* KorParamCopyText(const char* text, std::size_t length) {
  char* copy = static_cast<char*>(KorPlatformHeap().allocate(length + 1));
  if (!copy) return 0;
  std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

bool KorParamRoomSet(char*& slot, char* room, std::size_t capacity, const char* text) {
  return KorParamRoomSet(slot, room, capacity, text, text ? std::strlen(text) : 0);
}

bool KorParamRoomSet(char*& slot, char* room, std::size_t capacity, const char* text,
                     std::size_t length) {
  if (!text) {
    KorParamRoomFree(slot, room);
    return true;
  }
  if (length < capacity) {
    // memmove: the text may lie in the room itself (its own text, or a part of it).
    std::memmove(room, text, length);
    room[length] = 0;
    if (slot != room) KorParamFreeText(slot);
    slot = room;
    return true;
  }
  char* copy = KorParamCopyText(text, length);  // before the old text goes: it may be the source
  if (slot != room) KorParamFreeText(slot);
  slot = copy;
  return copy != 0;
}

void KorParamRoomFree(char*& slot, char* room) {
  if (slot != room) KorParamFreeText(slot);
  slot = 0;
}

void KorParamRoomSwap(char*& slotA, char* a, char*& slotB, char* b, std::size_t capacity) {
  char held[64];  // rooms are small
  for (std::size_t done = 0; done < capacity; done += sizeof held) {
    const std::size_t n = capacity - done < sizeof held ? capacity - done : sizeof held;
    std::memcpy(held, a + done, n);
    std::memcpy(a + done, b + done, n);
    std::memcpy(b + done, held, n);
  }
  char* oldA = slotA;
  slotA = slotB == b ? a : slotB;  // a text that was in b's room is now in a's
  slotB = oldA == a ? b : oldA;
}

void KorParamFreeText(char* text) {
  if (text) KorPlatformHeap().release(text);
}

char* KorParamEmptyText() {
  static char empty[1];
  __atomic_store_n(&empty[0], 0, __ATOMIC_RELAXED);
  return empty;
}

int KorParamSameTextNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a);
    unsigned char cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return 0;
    if (!ca) return 1;
  }
}
