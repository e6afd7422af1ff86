// PosixMessage.cpp - the error message as one line on standard error.
#include "platform/PlatformMessage.h"

#include <cstdio>

namespace {

void ShowError(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
}

const KorMessageOps kDefault = {ShowError};
KorMessageOps current = kDefault;

}  // namespace

KorMessageOps& KorPlatformMessage() { return current; }
const KorMessageOps& KorPlatformMessageDefault() { return kDefault; }
