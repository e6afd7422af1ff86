// CatalogFile.h - writing a stored device catalogue safely.
#ifndef KORUTIL_TOOLS_CATALOGFILE_H
#define KORUTIL_TOOLS_CATALOGFILE_H

#include "tools/CatalogForm.h"

#include <korutil/Device.h>

#include "platform/PlatformFile.h"

#include <string>

// Saves the table's image (scrambled when form.encoded) as the whole of the file `path`
// names, with the library's safe save: the file keeps its identity (links, owner,
// permissions) and a failure leaves it as it was. A file this user may not write is refused.
// On failure returns false with a one-line reason, the system's included, in *error.
bool WriteCatalog(const std::string& path, const CatalogForm& form, DeviceTable& table,
                  std::string* error);

// The table's image as the file `path` would store it (CatalogBytes) in *bytes, or false
// with the refusal in *error when a file device cannot hold it (2 GiB).
bool StoredCatalogBytes(const std::string& path, const CatalogForm& form, DeviceTable& table,
                        std::string* bytes, std::string* error);

// The same for a catalogue image in the machine's byte order (ImageBytes).
bool StoredImageBytes(const std::string& path, const CatalogForm& form, std::string image,
                      std::string* bytes, std::string* error);

// Saves bytes already in their stored form (StoredCatalogBytes) as WriteCatalog does: touches no
// catalogue object, so it may run while another thread works on the table.
bool WriteCatalogBytes(const std::string& path, const std::string& bytes, std::string* error);

// Holds the exclusive lock of an existing catalogue file from construction to destruction,
// so that a read-modify-write of it by one korutil waits for another's to finish and then
// reads its result. Held() is false when the file could not be opened or locked; Reason()
// then says why.
class CatalogLock {
public:
  explicit CatalogLock(const std::string& path);
  ~CatalogLock();
  CatalogLock(const CatalogLock&) = delete;
  CatalogLock& operator=(const CatalogLock&) = delete;

  bool Held() const { return m_file != KOR_FILE_NONE; }
  std::string Reason() const;

private:
  KorFile m_file;  // the locked file, open for reading
  int m_error;     // the system's error when the lock is not held
};

#endif
