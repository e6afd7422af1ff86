// CatalogFile.cpp - reading a stored device catalogue and writing one safely.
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
