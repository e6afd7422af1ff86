// PlatformConsole.h - the program's standard streams and console, in the library's own terms.
//
// Only the korutil program uses this table (the shared library has no console of its own),
// so its backends are compiled for the program and not into the library.
#ifndef KORUTIL_PLATFORM_CONSOLE_H
#define KORUTIL_PLATFORM_CONSOLE_H

// The console's own code pages, kept while the program runs; 0 where there is no console
// (and on systems whose terminals have no code pages).
struct KorConsoleCodePages {
  unsigned output;  // the code page the console shows text in
  unsigned input;   // the code page the console types text in
};

struct KorConsoleOps {
  // 1 when standard error goes to a terminal (a console window on Windows), else 0.
  int (*errorIsTerminal)();
  // Makes standard input and output pass bytes unchanged (no newline translation) and a
  // console show and type UTF-8 for the run. Returns the code pages to restore().
  KorConsoleCodePages (*useUtf8)();
  // Gives the console back the code pages useUtf8() found.
  void (*restore)(KorConsoleCodePages saved);
};

// The operations in use. Tests may replace entries and must restore them.
KorConsoleOps& KorPlatformConsole();
// The backend's own operations.
const KorConsoleOps& KorPlatformConsoleDefault();

#endif
