// DllStart.cpp - the DLL's entry in Microsoft's C++ ABI, where no C++ runtime start-up
// code is linked: runs the C++ initializers at process attach and the exit functions that
// they registered (destructors of static objects) at process detach, around DllMain.
#include <windows.h>

#include "platform/win32/msvcabi/ExitList.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

typedef void(__cdecl* Initializer)();

// The compiler puts one pointer to each translation unit's initializer into ".CRT$XCU";
// the linker merges the ".CRT$XC*" sections in the order of their names, so these two
// entries bracket all of them. Empty entries (padding) are skipped.
#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCA")) const Initializer firstInitializer = 0;
__declspec(allocate(".CRT$XCZ")) const Initializer lastInitializer = 0;

// Out of line so that the bounds are taken as addresses, not as two unrelated objects.
__declspec(noinline) void RunInitializers(const Initializer* first, const Initializer* last) {
  for (const Initializer* i = first; i < last; ++i)
    if (*i) (*i)();
}

}  // namespace

// The entry point the linker names for a DLL.
extern "C" BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) RunInitializers(&firstInitializer + 1, &lastInitializer);
  const BOOL result = DllMain(instance, reason, reserved);
  if (reason == DLL_PROCESS_DETACH) KorRunExitList();
  return result;
}
