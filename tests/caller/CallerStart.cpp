// CallerStart.cpp - the program entry of the caller test in Microsoft's ABI builds, where
// no C runtime start-up code is linked: main's arguments from msvcrt.dll, and its exit.
//
// The test has no static objects that need constructing, so no initializers are run.
extern "C" {
__declspec(dllimport) int __cdecl __getmainargs(int* argc, char*** argv, char*** env, int wildcards,
                                                int* startInfo);
__declspec(dllimport) void __cdecl exit(int status);
int _fltused = 0;  // referenced by every object that uses floating point
}

// The type descriptors of the program's own classes point to type_info's virtual table,
// which a C++ runtime would define; only its address is used.
extern "C" const void* const callerTypeInfoTable[2] __asm__("??_7type_info@@6B@") = {0, 0};

int main(int argc, char** argv);

extern "C" void __cdecl mainCRTStartup() {
  int argc = 0;
  char** argv = 0;
  char** env = 0;
  int startInfo = 0;
  __getmainargs(&argc, &argv, &env, 0, &startInfo);
  exit(main(argc, argv));  // flushes the runtime's streams
}
