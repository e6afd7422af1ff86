// Swap.cpp - byte reversal of one image field for the other byte order.
#include <korutil/KorFrame.h>

void KORUTIL_CDECL KorUtilSwap(int flag, void* data, int length) {
  if (!flag || !data) return;
  unsigned char* bytes = static_cast<unsigned char*>(data);
  for (int i = 0, j = length - 1; i < j; ++i, --j) {
    const unsigned char b = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = b;
  }
}
