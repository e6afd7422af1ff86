// LibraryFrame.h - what the platform's entry point calls at load and unload.
#ifndef KORUTIL_FRAME_LIBRARYFRAME_H
#define KORUTIL_FRAME_LIBRARYFRAME_H

#include <korutil/KorFrame.h>

// Process attach: records the module handle and fills the version word.
void KorFrameAttach(HINSTANCE instance);
// Process detach: releases the process-wide state the library created on demand.
void KorFrameDetach();

#endif
