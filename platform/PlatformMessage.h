// PlatformMessage.h - the one message the library shows to a user.
//
// An error message box with one OK button on Windows; a line on standard error elsewhere.
// Replaceable so that tests can see the message instead of a blocking window.
#ifndef KORUTIL_PLATFORM_MESSAGE_H
#define KORUTIL_PLATFORM_MESSAGE_H

struct KorMessageOps {
  // Shows `text` under `caption` as an error and returns when the user has seen it.
  void (*showError)(const char* text, const char* caption);
};

// The operations in use. Tests may replace entries and must restore them.
KorMessageOps& KorPlatformMessage();
// The backend's own operations.
const KorMessageOps& KorPlatformMessageDefault();

#endif
