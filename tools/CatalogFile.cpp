// CatalogFile.cpp - reading a stored device catalogue and writing one safely.
#include "tools/CatalogFile.h"

#include <korutil/KorSerDev.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/PlatformSave.h"

namespace fs = std::filesystem;

namespace {

// The system's text for an error code from the file operations.
std::string SystemReason(int code) {
  if (code == 0) return "unknown error";
  char text[256];
  KorPlatformFile().describeError(code, text, sizeof text);
  return text[0] ? std::string(text) : "error " + std::to_string(code);
}

std::vector<char> PathText(const std::string& path) {
  std::vector<char> text(path.begin(), path.end());
  text.push_back('\0');
  return text;
}

// Reads the file's bytes as stored (form.encoded unscrambles them). False when the file
// cannot be opened or read.
bool ReadBytes(const std::string& path, bool encoded, std::vector<unsigned char>* bytes,
               std::string* error) {
  std::error_code ec;
  if (!fs::exists(fs::path(path), ec)) {
    *error = path + ": no such file";
    return false;
  }
  if (fs::is_directory(fs::path(path), ec)) {
    *error = path + " is a folder, not a catalogue file";
    return false;
  }
  std::vector<char> name = PathText(path);
  KorFileSerDev file(name.data(), SDMODE_READ);
  if (file.GetStatus() != SDERR_OK) {
    *error = path + ": cannot open the file for reading";
    return false;
  }
  file.SetEncoding(encoded ? 1 : 0);
  const long size = file.GetMaxDefinedSerDev();
  bytes->assign(static_cast<size_t>(size > 0 ? size : 0), 0);
  if (size > 0 && (file.GetBlock(reinterpret_cast<char*>(bytes->data()), size) != size ||
                   file.GetStatus() != SDERR_OK)) {
    *error = path + ": cannot read the file";
    return false;
  }
  return true;
}

// Loads `bytes` with the checked load; true only when the image fills them exactly.
bool LoadsWhole(std::vector<unsigned char>& bytes, bool swap, DeviceTable& table, size_t* used) {
  *used = 0;
  unsigned char* end = table.LoadChecked(bytes.data(), bytes.size(), swap ? 1 : 0);
  if (!end) return false;
  *used = static_cast<size_t>(end - bytes.data());
  return *used == bytes.size();
}

}  // namespace

bool ReadCatalog(const std::string& path, const CatalogForm& form, DeviceTable& table,
                 std::string* error) {
  std::vector<unsigned char> bytes;
  if (!ReadBytes(path, form.encoded, &bytes, error)) return false;
  if (bytes.empty()) {
    *error = path + " is empty, not a device catalogue";
    return false;
  }
  size_t used = 0;
  if (LoadsWhole(bytes, form.swap, table, &used)) return true;
  if (used > 0) {
    const size_t extra = bytes.size() - used;
    *error = path + " holds " + std::to_string(extra) + (extra == 1 ? " byte" : " bytes") +
             " more after its device catalogue";
    table.Clear();
    return false;
  }

  // Not a catalogue in the form asked for: look whether another form reads, to say so.
  *error = path + " is not a device catalogue (malformed or truncated)";
  const CatalogForm others[] = {
      {!form.swap, form.encoded}, {form.swap, !form.encoded}, {!form.swap, !form.encoded}};
  for (const CatalogForm& other : others) {
    std::vector<unsigned char> again;
    std::string ignored;
    if (!ReadBytes(path, other.encoded, &again, &ignored)) continue;
    DeviceTable probe;
    if (LoadsWhole(again, other.swap, probe, &used)) {
      std::string hint;
      if (other.swap != form.swap) hint += other.swap ? " with --swap" : " without --swap";
      if (other.encoded != form.encoded)
        hint += std::string(hint.empty() ? "" : " and") +
                (other.encoded ? " with --encoded" : " without --encoded");
      *error += "; it reads" + hint;
      break;
    }
  }
  return false;
}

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
