// Win32Message.cpp - the error message as a task-modal message box.
#include "platform/PlatformMessage.h"

#include <windows.h>

namespace {

void ShowError(const char* text, const char* caption) {
  MessageBoxA(nullptr, text, caption, MB_TASKMODAL | MB_ICONERROR);  // 0x2010, one OK button
}

const KorMessageOps kDefault = {ShowError};
KorMessageOps current = kDefault;

}  // namespace

KorMessageOps& KorPlatformMessage() { return current; }
const KorMessageOps& KorPlatformMessageDefault() { return kDefault; }
