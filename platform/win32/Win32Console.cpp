// Win32Console.cpp - standard streams and the console window on Windows.
#include "platform/PlatformConsole.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

namespace {

// GetConsoleMode succeeds only on a console handle, so a standard error redirected to a file or
// pipe reports 0.
int ErrorIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0 ? 1 : 0;
}

// Binary mode stops the C runtime from turning "\n" into "\r\n". The code pages in force before
// the switch are returned so that Restore can put them back.
KorConsoleCodePages UseUtf8() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  // Both are 0 when the process has no console.
  const KorConsoleCodePages saved = {GetConsoleOutputCP(), GetConsoleCP()};
  if (saved.output != 0) SetConsoleOutputCP(CP_UTF8);
  if (saved.input != 0) SetConsoleCP(CP_UTF8);
  return saved;
}

// A saved page of 0 means no console was there, so it is skipped, as UseUtf8 skipped it.
void Restore(KorConsoleCodePages saved) {
  if (saved.output != 0) SetConsoleOutputCP(saved.output);
  if (saved.input != 0) SetConsoleCP(saved.input);
}

const KorConsoleOps kDefault = {ErrorIsTerminal, UseUtf8, Restore};
KorConsoleOps current = kDefault;

}  // namespace

KorConsoleOps& KorPlatformConsole() { return current; }
const KorConsoleOps& KorPlatformConsoleDefault() { return kDefault; }
