// CatalogFile.cpp - writing a stored device catalogue safely.
#include "tools/CatalogFile.h"

#include <cstddef>
#include <string>
#include <utility>

#include "platform/PlatformSave.h"
#include "tools/CatalogLoad.h"

namespace {

// The system's text for an error code from the file operations.
std::string SystemReason(int code) {
  // Code 0 means no system code was given. An empty description falls back to "error N".
  if (code == 0) return "unknown error";
  char text[256];
  KorPlatformFile().describeError(code, text, sizeof text);
  return text[0] ? std::string(text) : "error " + std::to_string(code);
}

// A file device holds at most 2 GiB.
bool FitsFileDevice(const std::string& path, size_t size, std::string* error) {
  // 0x7FFFFFFF is 2147483647, so a size of exactly 2^31 bytes is already refused.
  if (size <= 0x7FFFFFFFu) return true;
  *error = path + ": the catalogue is too large for a file device (2 GiB)";
  return false;
}

}  // namespace

bool StoredCatalogBytes(const std::string& path, const CatalogForm& form, DeviceTable& table,
                        std::string* bytes, std::string* error) {
  // The size is checked before the bytes are built, so an oversized table is refused without
  // building its image.
  if (!FitsFileDevice(path, table.GetSize(), error)) return false;
  *bytes = CatalogBytes(table, form);
  return true;
}

bool StoredImageBytes(const std::string& path, const CatalogForm& form, std::string image,
                      std::string* bytes, std::string* error) {
  if (!FitsFileDevice(path, image.size(), error)) return false;
  // When ImageBytes returns false, the failure is reported as running out of memory.
  if (ImageBytes(std::move(image), form, bytes)) return true;
  *error = path + ": no memory left for the catalogue";
  return false;
}

bool WriteCatalog(const std::string& path, const CatalogForm& form, DeviceTable& table,
                  std::string* error) {
  std::string bytes;
  return StoredCatalogBytes(path, form, table, &bytes, error) &&
         WriteCatalogBytes(path, bytes, error);
}

bool WriteCatalogBytes(const std::string& path, const std::string& bytes, std::string* error) {
  int code = 0;
  // The size is passed as long. The 2 GiB check in the Stored functions keeps bytes they produced
  // within that range.
  if (!KorSaveFile(path.c_str(), bytes.data(), static_cast<long>(bytes.size()), &code)) {
    *error = path + ": cannot save the file (" + SystemReason(code) + "); the file is unchanged";
    return false;
  }
  return true;
}

// When KorOpenLocked sets no code, m_error stays 0, and Reason gives "unknown error".
CatalogLock::CatalogLock(const std::string& path) : m_file(KOR_FILE_NONE), m_error(0) {
  m_file = KorOpenLocked(path.c_str(), &m_error);
}

CatalogLock::~CatalogLock() {
  // Only a file that was actually opened is closed.
  if (m_file != KOR_FILE_NONE) KorPlatformFile().close(m_file);
}

std::string CatalogLock::Reason() const { return SystemReason(m_error); }
