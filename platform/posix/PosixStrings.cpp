// PosixStrings.cpp - string tables that programs register per module handle.
#include "platform/PlatformStrings.h"

#include <korutil/KorPosix.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

// One mutex guards the table for Load and for both registration functions.
std::mutex tablesMutex;
std::map<std::pair<HINSTANCE, UINT>, std::string>& Tables() {
  // The table is allocated once and never destroyed, so calls made after static destructors have
  // run still find it.
  static auto* tables = new std::map<std::pair<HINSTANCE, UINT>, std::string>;
  return *tables;
}

int Load(HINSTANCE module, UINT id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::lock_guard<std::mutex> guard(tablesMutex);
  // The buffer is emptied first, so an unknown id leaves "" and returns 0.
  buffer[0] = 0;
  auto it = Tables().find({module, id});
  if (it == Tables().end()) return 0;
  size_t n = it->second.size();
  // "Hello" with a size of 4 copies "Hel" and returns 3.
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buffer, it->second.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

const KorStringOps kDefault = {Load};
KorStringOps current = kDefault;

}  // namespace

KorStringOps& KorPlatformStrings() { return current; }
const KorStringOps& KorPlatformStringsDefault() { return kDefault; }

// A null text removes the entry; otherwise a copy of the text adds or replaces it.
void KorPosixSetString(HINSTANCE module, UINT id, const char* text) {
  std::lock_guard<std::mutex> guard(tablesMutex);
  if (text)
    Tables()[{module, id}] = text;
  else
    Tables().erase({module, id});
}

// erase returns the next iterator, which keeps the loop valid while it removes entries.
void KorPosixClearStrings(HINSTANCE module) {
  std::lock_guard<std::mutex> guard(tablesMutex);
  auto& tables = Tables();
  for (auto it = tables.begin(); it != tables.end();)
    it = it->first.first == module ? tables.erase(it) : std::next(it);
}
