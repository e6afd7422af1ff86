// CatalogLoad.cpp - reading a stored catalogue in whichever of its four forms it is.
#include "tools/CatalogLoad.h"

#include "tools/ImageFault.h"

#include <korutil/KorSerDev.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Forms are tried in this order, and in LoadCatalog the first one whose image loads whole fills
// the table; any later form that also loads is only a probe used to detect ambiguity.
const CatalogForm kForms[4] = {{false, false}, {true, false}, {false, true}, {true, true}};

// The checked load takes 32-bit lengths, and file devices hold up to 2 GiB.
const uintmax_t kLargest = 0x7FFFFFFF;

// Turns an errno value into its message text through the generic category.
std::string Reason(int error) { return std::generic_category().message(error); }

// Reads to the end of `in`, into a buffer of `expected` bytes first (the file's size, when
// known), growing it only for more.
bool ReadStream(std::FILE* in, std::string* bytes, size_t expected, const ReadProgress& progress) {
  // Read in pieces, so that a long read can say how far it has come.
  const size_t kPiece = size_t(4) << 20;
  // The extra byte lets a file of known size end without growing the buffer. A 10-byte file gets
  // 11 bytes: the first fread returns 10, the next asks for 1 and gets 0, and the loop stops. With
  // no known size the buffer starts at 64 KiB.
  bytes->resize(expected > 0 ? expected + 1 : size_t(1) << 16);
  size_t filled = 0;
  for (;;) {
    // A full buffer is doubled, so unknown sizes grow geometrically.
    if (filled == bytes->size()) bytes->resize(bytes->size() * 2);
    const size_t want = std::min(bytes->size() - filled, kPiece);
    const size_t got = std::fread(&(*bytes)[filled], 1, want, in);
    filled += got;
    // A zero read ends the loop at both end of file and error; ferror tells them apart afterwards.
    if (got == 0) break;
    // expected is 0 when the size was not known, so progress cannot give a fraction then.
    if (progress) progress(filled, expected);
  }
  bytes->resize(filled);
  return !std::ferror(in);
}

// True only when LoadChecked consumes every byte. *used is how far the load got, even a short one,
// or 0 when it failed outright.
bool LoadsWhole(const std::string& bytes, bool swap, DeviceTable& table, size_t* used) {
  unsigned char* start = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
  unsigned char* end = table.LoadChecked(start, static_cast<unsigned long>(bytes.size()), swap);
  *used = end ? static_cast<size_t>(end - start) : 0;
  if (end && *used == bytes.size()) return true;
  // A load that stops early is cleared so that no partial catalogue is left, but *used still
  // reports where it stopped.
  if (end) table.Clear();
  return false;
}

// Whether the table's head (reserved word, device count) read in `form` can describe a
// catalogue of this many bytes: each device's image takes more than 4 bytes. Rules out
// most wrong forms without unscrambling or loading the whole file.
bool HeadFits(const std::string& bytes, const CatalogForm& form) {
  // The head is the reserved word followed by the device count at offset 4; only these 8 bytes are
  // unscrambled.
  if (bytes.size() < 8) return false;
  const std::string head = Scrambled(bytes.substr(0, 8), form.encoded);
  uint32_t count;
  std::memcpy(&count, head.data() + 4, 4);
  // Reverses the four bytes for the swapped forms.
  if (form.swap)
    count = (count >> 24) | ((count >> 8) & 0xFF00u) | ((count << 8) & 0xFF0000u) | (count << 24);
  // For example, 100 bytes allow at most (100 - 8) / 4 = 23 devices.
  return count <= (bytes.size() - 8) / 4;
}

}  // namespace

std::string FormText(const CatalogForm& form) {
  return std::string(form.swap ? "swapped" : "native") + " byte order, " +
         (form.encoded ? "encoded" : "plain");
}

std::string FormOptions(const CatalogForm& form) {
  return std::string(form.swap ? "--swap" : "--native") +
         (form.encoded ? " --encoded" : " --plain");
}

// "-" names standard input in both reading and messages.
std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

bool ReadInput(const std::string& path, std::string* bytes, std::string* error,
               const ReadProgress& progress) {
  bytes->clear();
  if (path == "-") {
    if (!ReadStream(stdin, bytes, 0, progress)) {
      *error = "standard input: cannot read it (" + Reason(errno) + ")";
      return false;
    }
    return true;
  }
  std::error_code ec;
  // The error_code overload does not throw. A missing path falls through to fopen, which reports
  // it.
  const fs::file_status status = fs::status(fs::path(path), ec);
  if (fs::is_directory(status)) {
    *error = path + " is a folder, not a file";
    return false;
  }
  uintmax_t size = 0;
  // Pipes and other non-regular inputs keep size 0, so ReadStream grows its buffer from 64 KiB.
  if (fs::is_regular_file(status)) {
    size = fs::file_size(fs::path(path), ec);
    if (ec) size = 0;
    // An oversized regular file is refused before any byte is read.
    if (size > kLargest) {
      *error = path + " holds " + std::to_string(size) +
               " bytes, more than a catalogue can (2 GiB); is it the right file?";
      return false;
    }
  }
  // Cleared so that an fopen failure that sets no errno is reported as ENOENT.
  errno = 0;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    *error = path + ": cannot open it for reading (" + Reason(errno ? errno : ENOENT) + ")";
    return false;
  }
  const bool read = ReadStream(in, bytes, static_cast<size_t>(size), progress);
  // errno is taken before fclose can change it.
  const int reason = errno;
  std::fclose(in);
  if (!read) {
    *error = path + ": cannot read it (" + Reason(reason) + ")";
    return false;
  }
  // Checked again because inputs of unknown size were not measured before reading.
  if (bytes->size() > kLargest) {
    *error = path + " holds more than a catalogue can (2 GiB)";
    return false;
  }
  return true;
}

// The bytes are passed through a KorMemSerDev with encoding 1 and read back with GetBlock. This
// file uses it both to unscramble read bytes and to scramble saved images.
std::string Scrambled(const std::string& image, bool encoded) {
  if (!encoded || image.empty()) return image;
  // The copy gives the stream a writable buffer while the caller's image stays untouched.
  std::string from = image, to(image.size(), '\0');
  KorMemSerDev source(&from[0], static_cast<long>(from.size()), static_cast<long>(from.size()));
  source.SetEncoding(1);
  source.GetBlock(&to[0], static_cast<long>(to.size()));
  return to;
}

// Save writes into a buffer of exactly GetSize bytes; an empty image skips Save.
std::string CatalogBytes(DeviceTable& table, const CatalogForm& form) {
  std::string image(table.GetSize(), '\0');
  if (!image.empty()) table.Save(reinterpret_cast<unsigned char*>(&image[0]), form.swap ? 1 : 0);
  return Scrambled(image, form.encoded);
}

// `image` is in native order. A swapped form needs the table loaded and saved again, so it fails
// when the image is empty or does not load whole.
bool ImageBytes(std::string image, const CatalogForm& form, std::string* bytes) {
  if (!form.swap) {
    *bytes = form.encoded ? Scrambled(image, true) : std::move(image);
    return true;
  }
  DeviceTable table;
  unsigned char* at = reinterpret_cast<unsigned char*>(&image[0]);
  if (image.empty() ||
      table.LoadChecked(at, static_cast<unsigned long>(image.size()), 0) != at + image.size())
    return false;
  *bytes = CatalogBytes(table, form);
  return true;
}

bool LoadCatalog(const std::string& bytes, const std::string& name, const FormChoice& choice,
                 DeviceTable& table, CatalogForm* form, std::string* error) {
  table.Clear();
  if (bytes.empty()) {
    *error = name + " is empty, not a device catalogue";
    return false;
  }
  if (bytes.size() > kLargest) {
    *error = name + " holds more than a catalogue can (2 GiB)";
    return false;
  }
  std::string unscrambled;  // made only when an encoded form looks possible
  int loaded = -1;          // the first form that reads
  std::vector<int> others;  // further forms that read, with another catalogue
  int prefix = -1;          // a form whose image ends before the bytes do
  size_t prefixUsed = 0;
  // Each form the choice allows and whose head fits is tried. `unscrambled` is made at most once
  // and shared by both encoded forms.
  for (int i = 0; i < 4; ++i) {
    const CatalogForm& f = kForms[i];
    if (!choice.Allows(f) || !HeadFits(bytes, f)) continue;
    if (f.encoded && unscrambled.empty()) unscrambled = Scrambled(bytes, true);
    const std::string& source = f.encoded ? unscrambled : bytes;
    size_t used = 0;
    if (loaded < 0) {
      if (LoadsWhole(source, f.swap, table, &used)) {
        loaded = i;
        continue;
      }
    } else {
      DeviceTable probe;
      if (!LoadsWhole(source, f.swap, probe, &used)) {
        // Remembers the form whose failed load went furthest, for the trailing-bytes message.
        if (used > prefixUsed) prefix = i, prefixUsed = used;
        continue;
      }
      // The same catalogue either way (an empty table, say) is no ambiguity.
      if (CatalogBytes(probe, CatalogForm()) != CatalogBytes(table, CatalogForm()))
        others.push_back(i);
      continue;
    }
    if (used > prefixUsed) prefix = i, prefixUsed = used;
  }
  if (loaded >= 0 && others.empty()) {
    *form = kForms[loaded];
    return true;
  }
  if (loaded >= 0) {
    std::string list = FormText(kForms[loaded]) + " (" + FormOptions(kForms[loaded]) + ")";
    for (int i : others)
      list += " and " + FormText(kForms[i]) + " (" + FormOptions(kForms[i]) + ")";
    *error = name + " reads as a different catalogue in more than one stored form: " + list +
             "; give the form";
    // An ambiguous read leaves no catalogue in `table`.
    table.Clear();
    return false;
  }
  // No form loaded whole, but one loaded a prefix. For example, 1000 bytes with prefixUsed 990
  // gives "10 bytes more".
  if (prefix >= 0) {
    const size_t extra = bytes.size() - prefixUsed;
    *error = name + " holds " + std::to_string(extra) + (extra == 1 ? " byte" : " bytes") +
             " more after its device catalogue (" + FormText(kForms[prefix]) + ")";
    return false;
  }
  // A choice field of -1 leaves that side open; 0 or 1 fixes it.
  const bool forced = choice.swap >= 0 || choice.encoded >= 0;
  *error = name + " is not a device catalogue (malformed or truncated" +
           (forced ? " in the form asked for" : " in all four stored forms") + ")";
  if (forced) {
    // Say which form it does read in.
    for (const CatalogForm& f : kForms) {
      // Only the forms the choice ruled out are searched, and the first that loads whole gives the
      // hint.
      if (choice.Allows(f)) continue;
      std::string source = f.encoded ? Scrambled(bytes, true) : bytes;
      DeviceTable probe;
      size_t used;
      if (LoadsWhole(source, f.swap, probe, &used)) {
        std::string hint;
        // The hint names only the options whose fixed value differs from the form that loads.
        if (choice.swap >= 0 && f.swap != (choice.swap == 1))
          hint += f.swap ? " with --swap" : " with --native";
        if (choice.encoded >= 0 && f.encoded != (choice.encoded == 1))
          hint += std::string(hint.empty() ? "" : " and") +
                  (f.encoded ? " with --encoded" : " with --plain");
        *error += "; it reads" + hint;
        break;
      }
    }
  }
  return false;
}

bool ReadCatalog(const std::string& path, const FormChoice& choice, DeviceTable& table,
                 CatalogForm* form, std::string* error, const ReadProgress& progress) {
  std::string bytes;
  if (!ReadInput(path, &bytes, error, progress)) return false;
  return LoadCatalog(bytes, InputName(path), choice, table, form, error);
}

// Explains where `bytes` fail to load in `form`. It returns an empty text when they load whole,
// sets *furthest to the byte reached and sets *devices to the count the head claims.
std::string ImageFault(const std::string& bytes, const CatalogForm& form, size_t* furthest,
                       unsigned long* devices) {
  std::string image = Scrambled(bytes, form.encoded);
  *furthest = 0;
  *devices = 0;
  if (image.size() < 8) {
    *furthest = image.size();
    return "byte " + std::to_string(image.size()) +
           ": the image ends inside the table's 8-byte head";
  }
  DeviceTable whole;
  size_t used = 0;
  // This load uses `image`, the unscrambled bytes.
  if (LoadsWhole(image, form.swap, whole, &used)) {
    *furthest = image.size();
    return "";
  }
  // A prefix loaded, so the catalogue is complete but followed by extra bytes.
  if (used > 0) {
    *furthest = used;
    return "byte " + std::to_string(used) + ": the catalogue ends here, " +
           std::to_string(image.size() - used) + " bytes before the end of the file";
  }
  // The table's head is its reserved word and its device count; the devices follow.
  uint32_t count;
  std::memcpy(&count, image.data() + 4, 4);
  if (form.swap)
    count = (count >> 24) | ((count >> 8) & 0xFF00u) | ((count << 8) & 0xFF0000u) | (count << 24);
  *devices = count;
  unsigned char* start = reinterpret_cast<unsigned char*>(&image[0]);
  size_t offset = 8;
  // Each device is loaded on its own to find the first one that fails.
  for (uint32_t i = 0; i < count; ++i) {
    DeviceDescription device;
    unsigned char* end = device.LoadChecked(
        start + offset, static_cast<unsigned long>(image.size() - offset), form.swap ? 1 : 0);
    if (!end) {
      *furthest = offset;
      // The offset reached the end, so the device is absent rather than malformed.
      if (offset == image.size())
        return "byte " + std::to_string(offset) + ": device " + std::to_string(i) + " of " +
               std::to_string(count) + " is missing (the file ends)";
      // DeviceImageFault gives the field at fault; an empty result falls back to the general
      // wording.
      const std::string field = DeviceImageFault(start, image.size(), offset, form.swap, i);
      return "byte " + std::to_string(offset) + ": device " + std::to_string(i) + " of " +
             std::to_string(count) + " is malformed or truncated" +
             (field.empty() ? " (it, or a table nested in it)" : ": " + field);
    }
    offset = static_cast<size_t>(end - start);
  }
  *furthest = 4;
  return "byte 4: the device count " + std::to_string(count) + " does not fit the " +
         std::to_string(image.size()) + " bytes";
}
