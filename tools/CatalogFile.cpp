// CatalogFile.cpp - writing a stored device catalogue safely.
#include "tools/CatalogFile.h"

#include <korutil/KorSerDev.h>

#include <system_error>
#include <vector>

#include "platform/PlatformSave.h"

namespace {

// The system's text for an error code from the file operations.
std::string SystemReason(int code) {
  if (code == 0) return "unknown error";
  char text[256];
  KorPlatformFile().describeError(code, text, sizeof text);
  return text[0] ? std::string(text) : "error " + std::to_string(code);
}

}  // namespace

bool WriteCatalog(const std::string& path, const CatalogForm& form, DeviceTable& table,
                  std::string* error) {
  std::vector<unsigned char> image(table.GetSize());
  if (image.size() > 0x7FFFFFFFu) {
    *error = path + ": the catalogue is too large for a file device (2 GiB)";
    return false;
  }
  table.Save(image.data(), form.swap ? 1 : 0);
  const long count = static_cast<long>(image.size());
  std::vector<unsigned char> stored(image.size());
  if (form.encoded) {
    // Scrambled as a file device would store it: a memory device over the bytes to save.
    KorMemSerDev device(reinterpret_cast<char*>(stored.data()), count, 0);
    device.SetEncoding(1);
    if (count > 0 && device.PutBlock(reinterpret_cast<char*>(image.data()), count) != count) {
      *error = path + ": cannot encode the catalogue; the file is unchanged";
      return false;
    }
  } else {
    stored.swap(image);
  }

  int code = 0;
  if (!KorSaveFile(path.c_str(), stored.data(), count, &code)) {
    *error = path + ": cannot save the file (" + SystemReason(code) + "); the file is unchanged";
    return false;
  }
  return true;
}

CatalogLock::CatalogLock(const std::string& path) : file_(KOR_FILE_NONE), error_(0) {
  file_ = KorOpenLocked(path.c_str(), &error_);
}

CatalogLock::~CatalogLock() {
  if (file_ != KOR_FILE_NONE) KorPlatformFile().close(file_);
}

std::string CatalogLock::Reason() const { return SystemReason(error_); }
