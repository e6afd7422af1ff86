// Win32Entry.cpp - the DLL entry point.
#include <windows.h>

#include "frame/LibraryFrame.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      KorFrameAttach(instance);
      break;
    case DLL_PROCESS_DETACH:
      KorFrameDetach();
      break;
    default:  // thread attach and detach: nothing to do
      break;
  }
  return TRUE;
}
