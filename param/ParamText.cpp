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
