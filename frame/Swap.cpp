// Swap.cpp - byte reversal of one image field for the other byte order.
#include <korutil/KorFrame.h>

#include "number/ByteReverse.h"

void KORUTIL_CDECL KorUtilSwap(int flag, void* data, int length) {
  if (!flag || !data || length < 2) return;
  KorReverseBytes(static_cast<unsigned char*>(data), static_cast<std::size_t>(length));
}
