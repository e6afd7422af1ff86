// ImageIO.cpp - the parts of the image reader that are not inline.
#include "param/ImageIO.h"

#include <cstdint>
#include <cstring>

void korimage::ReverseBytes(unsigned char* bytes, unsigned width) {
  for (unsigned i = 0, j = width - 1; width && i < j; ++i, --j) {
    const unsigned char b = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = b;
  }
}
