// PosixEntry.cpp - process attach and detach of the shared library on Linux.
//
// The loader runs these when libKorUtil.so is loaded and unloaded, as Windows calls
// DllMain. The module handle is the library's own load address.
#include <dlfcn.h>

#include "frame/LibraryFrame.h"

namespace {

__attribute__((constructor)) void ProcessAttach() {
  Dl_info info = {};
  HINSTANCE instance = 0;
  if (dladdr(reinterpret_cast<void*>(&ProcessAttach), &info) && info.dli_fbase)
    instance = static_cast<HINSTANCE>(info.dli_fbase);
  KorFrameAttach(instance);
}

__attribute__((destructor)) void ProcessDetach() { KorFrameDetach(); }

}  // namespace
