// ExitList.h - the DLL's own list of exit functions in Microsoft's C++ ABI builds.
//
// Static objects with destructors register them with atexit as they are constructed. The
// runtime library's atexit would run them at process exit, after the DLL may have been
// unloaded; the DLL's own atexit keeps them here until its process detach instead.
#ifndef KORUTIL_PLATFORM_WIN32_MSVCABI_EXITLIST_H
#define KORUTIL_PLATFORM_WIN32_MSVCABI_EXITLIST_H

// Runs the registered functions, the last registered first, and empties the list.
void KorRunExitList();

#endif
