// ResourceStrings.cpp - string-table texts in a ring of ten static buffers.
#include <korutil/KorFrame.h>

#include "platform/PlatformStrings.h"

namespace {

const int kRingSize = 10;
const int kBufferSize = 260;

char ring[kRingSize][kBufferSize];
int current = -1;  // the first call uses buffer 0

}  // namespace

char* KORUTIL_CDECL KorUtilString(HINSTANCE module, UINT id) {
  if (++current >= kRingSize) current = 0;
  char* buffer = ring[current];
  buffer[0] = 0;
  KorPlatformStrings().load(module, id, buffer, kBufferSize);
  return buffer;
}
