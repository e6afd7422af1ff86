// CatalogFile.cpp - writing a stored device catalogue safely.
#include "tools/CatalogFile.h"

#include <korutil/KorSerDev.h>

#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<char> PathText(const std::string& path) {
  std::vector<char> text(path.begin(), path.end());
  text.push_back('\0');
  return text;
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

  // A name of its own beside the target, so that the last step is a rename within one
  // folder and two writers do not share a scratch file.
  std::random_device random;
  const std::string scratch = path + ".korutil-" + std::to_string(random() % 1000000000u) + ".tmp";
  std::vector<char> name = PathText(scratch);
  bool written;
  {
    KorFileSerDev file(name.data(), SDMODE_CREATE);
    written = file.GetStatus() == SDERR_OK;
    if (written) {
      file.SetEncoding(form.encoded ? 1 : 0);
      const long count = static_cast<long>(image.size());
      written = file.PutBlock(reinterpret_cast<char*>(image.data()), count) == count &&
                file.GetStatus() == SDERR_OK;
    }
  }  // closes the scratch file
  std::error_code ec;
  if (!written) {
    fs::remove(fs::path(scratch), ec);
    *error = path + ": cannot write the new catalogue beside it (" + scratch +
             "); the file is unchanged";
    return false;
  }
#ifndef _WIN32
  // The new file takes over the old one's permission bits (best effort). Windows has only
  // the read-only attribute, which would stop the replacement and the clean-up.
  const fs::file_status old = fs::status(fs::path(path), ec);
  if (!ec && fs::exists(old)) fs::permissions(fs::path(scratch), old.permissions(), ec);
#endif
  fs::rename(fs::path(scratch), fs::path(path), ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(fs::path(scratch), ignored);
    *error = path + ": cannot replace the file (" + ec.message() + "); it is unchanged";
    return false;
  }
  return true;
}
