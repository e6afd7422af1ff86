// Version.cpp - the version word and the module handle recorded at process attach.
#include "frame/LibraryFrame.h"

#include <korutil/KorString.h>

#include <cstdlib>

namespace {

// The version as four component texts, the same as the file version of the resource.
const char* const kVersionParts[4] = {"1", "0", "0", "0"};

HINSTANCE moduleInstance = 0;
unsigned int versionWord = 0;

}  // namespace

void KorFrameAttach(HINSTANCE instance) {
  moduleInstance = instance;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&versionWord);
  // Byte for byte into the word, major in the most significant byte.
  for (int i = 0; i < 4; ++i) {
    const unsigned char component = static_cast<unsigned char>(std::atoi(kVersionParts[i]) & 0xFF);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    bytes[i] = component;
#else
    bytes[3 - i] = component;
#endif
  }
}

void KorFrameDetach() { KorString::CleanUp(); }

unsigned int KORUTIL_CDECL KorUtilVersion(void) { return versionWord; }

HINSTANCE KORUTIL_CDECL KorUtilGetInstance(void) { return moduleInstance; }
