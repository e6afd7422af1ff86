// PosixWindows.cpp - text windows, list boxes and device contexts as small objects on Linux.
//
// Handles are the addresses of the objects. Every handle is checked against the set of
// live objects, so a stale or foreign handle gives the same failure results as an invalid
// handle on Windows instead of a crash.
#include "platform/PlatformWindows.h"

#include <korutil/KorPosix.h>

#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

// One type serves both plain windows and list boxes; `listBox` decides which functions accept it.
struct PosixWindow {
  bool listBox;
  std::string text;                // the window text (a list box's stays empty)
  std::vector<std::string> items;  // list-box items in order
  int selection;                   // selected item, or -1
};

struct PosixDC {
  int charWidth;  // logical units per character
};

// Guards both sets and every object in them. Each function below takes it before touching a
// handle.
std::mutex objectsMutex;
// Live objects of each kind, so that a handle of one kind is never taken for the other.
std::set<const void*>& Windows() {
  // Never destroyed, so the set outlives static destructors that may still destroy windows.
  static auto* windows = new std::set<const void*>;
  return *windows;
}
std::set<const void*>& DCs() {
  static auto* dcs = new std::set<const void*>;
  return *dcs;
}

// The live window behind `handle`, or null. Call with objectsMutex held.
PosixWindow* FindWindow(HWND handle) {
  // The handle is only compared with the set's addresses, never dereferenced, until it is found. A
  // freed or foreign handle therefore yields null.
  if (!handle || !Windows().count(handle)) return nullptr;
  return reinterpret_cast<PosixWindow*>(handle);
}
// A plain window's handle fails here exactly like an unknown one.
PosixWindow* FindListBox(HWND handle) {
  PosixWindow* window = FindWindow(handle);
  return window && window->listBox ? window : nullptr;
}

// `size` must be at least 1. "abcdef" with a size of 4 copies "abc" and returns 3.
int CopyCut(const std::string& text, char* buffer, int size) {
  std::size_t n = text.size();
  if (n > static_cast<std::size_t>(size - 1)) n = static_cast<std::size_t>(size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

// Gives the length without the terminator. An unknown handle gives 0, the same as empty text.
int TextLength(HWND handle) {
  std::lock_guard<std::mutex> guard(objectsMutex);
  PosixWindow* window = FindWindow(handle);
  return window ? static_cast<int>(window->text.size()) : 0;
}

int GetText(HWND handle, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // The buffer is emptied before the lookup, so a failed lookup leaves "".
  buffer[0] = 0;
  std::lock_guard<std::mutex> guard(objectsMutex);
  PosixWindow* window = FindWindow(handle);
  return window ? CopyCut(window->text, buffer, size) : 0;
}

int ListCount(HWND handle) {
  std::lock_guard<std::mutex> guard(objectsMutex);
  PosixWindow* box = FindListBox(handle);
  // kKorListBoxError separates a bad handle from an empty box, which gives 0.
  return box ? static_cast<int>(box->items.size()) : kKorListBoxError;
}

int ItemLength(HWND handle, int index) {
  std::lock_guard<std::mutex> guard(objectsMutex);
  PosixWindow* box = FindListBox(handle);
  if (!box || index < 0 || static_cast<std::size_t>(index) >= box->items.size())
    return kKorListBoxError;
  return static_cast<int>(box->items[static_cast<std::size_t>(index)].size());
}

int ItemText(HWND handle, int index, char* buffer, int size) {
  // On success, returns the number of characters copied.
  if (!buffer || size <= 0) return kKorListBoxError;
  std::lock_guard<std::mutex> guard(objectsMutex);
  PosixWindow* box = FindListBox(handle);
  if (!box || index < 0 || static_cast<std::size_t>(index) >= box->items.size())
    return kKorListBoxError;
  return CopyCut(box->items[static_cast<std::size_t>(index)], buffer, size);
}

int CurrentSelection(HWND handle) {
  std::lock_guard<std::mutex> guard(objectsMutex);
  PosixWindow* box = FindListBox(handle);
  // Gives -1 when nothing is selected, otherwise the selected index.
  return box ? box->selection : kKorListBoxError;
}

int TextExtent(HDC handle, const char* text, int length, int* width) {
  if (!text || length < 0 || !width) return 0;
  std::lock_guard<std::mutex> guard(objectsMutex);
  // Only the DC set is checked, so a window handle is never taken for a device context.
  if (!handle || !DCs().count(handle)) return 0;
  *width = length * reinterpret_cast<PosixDC*>(handle)->charWidth;
  return 1;
}

const KorWindowOps kDefault = {TextLength, GetText,          ListCount, ItemLength,
                               ItemText,   CurrentSelection, TextExtent};
KorWindowOps current = kDefault;

HWND NewWindow(bool listBox, const char* text) {
  // A new object starts with no items and no selection (-1); a null text becomes empty.
  PosixWindow* window = new (std::nothrow) PosixWindow{listBox, text ? text : "", {}, -1};
  if (!window) return nullptr;
  // The object is fully built before the lock is taken, so lookups can only find complete windows.
  std::lock_guard<std::mutex> guard(objectsMutex);
  Windows().insert(window);
  return reinterpret_cast<HWND>(window);
}

}  // namespace

KorWindowOps& KorPlatformWindows() { return current; }
const KorWindowOps& KorPlatformWindowsDefault() { return kDefault; }

HWND KorPosixCreateWindow(const char* text) { return NewWindow(false, text); }

HWND KorPosixCreateListBox(void) { return NewWindow(true, nullptr); }

// A list box refuses new text, which keeps its text empty.
int KorPosixSetWindowText(HWND handle, const char* text) {
  std::lock_guard<std::mutex> guard(objectsMutex);
  PosixWindow* window = FindWindow(handle);
  if (!window || window->listBox) return 0;
  window->text = text ? text : "";
  return 1;
}

int KorPosixListBoxAdd(HWND handle, const char* text) {
  std::lock_guard<std::mutex> guard(objectsMutex);
  PosixWindow* box = FindListBox(handle);
  if (!box) return kKorListBoxError;
  box->items.push_back(text ? text : "");
  // Returns the new item's index: the first add gives 0.
  return static_cast<int>(box->items.size() - 1);
}

int KorPosixListBoxSelect(HWND handle, int index) {
  std::lock_guard<std::mutex> guard(objectsMutex);
  PosixWindow* box = FindListBox(handle);
  // -1 clears the selection. Other negative values and indexes past the end fail with 0.
  if (!box || index < -1 || (index >= 0 && static_cast<std::size_t>(index) >= box->items.size()))
    return 0;
  box->selection = index;
  return 1;
}

void KorPosixDestroyWindow(HWND handle) {
  std::lock_guard<std::mutex> guard(objectsMutex);
  PosixWindow* window = FindWindow(handle);
  if (!window) return;
  // The handle is removed from the set before the delete, so no later lookup can reach the freed
  // object.
  Windows().erase(handle);
  delete window;
}

HDC KorPosixCreateDC(int charWidth) {
  PosixDC* dc = new (std::nothrow) PosixDC{charWidth};
  if (!dc) return nullptr;
  std::lock_guard<std::mutex> guard(objectsMutex);
  DCs().insert(dc);
  return reinterpret_cast<HDC>(dc);
}

void KorPosixDestroyDC(HDC handle) {
  std::lock_guard<std::mutex> guard(objectsMutex);
  // Unknown handles are ignored, so destroying the same DC twice does nothing the second time.
  if (!handle || !DCs().count(handle)) return;
  DCs().erase(handle);
  delete reinterpret_cast<PosixDC*>(handle);
}
