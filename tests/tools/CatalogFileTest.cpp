// CatalogFileTest.cpp - the catalogue file code of korutil in-process: safe rewriting when
// writes fail, and the checked read.
#include "platform/PlatformFile.h"
#include "tests/support/ScopedOps.h"
#include "tests/tools/CatalogFixtures.h"
#include "tests/tools/ToolRunner.h"
#include "tools/CatalogFile.h"
#include "tools/CatalogLoad.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Scratch files that a save left beside `path`: any other name holding it, and the
// system's temporary names in this folder.
int LeftOvers(const std::string& path) {
  // Only the current folder is listed, so `path` must be a bare file name; with
  // "tools-safe-write.bin", both "tools-safe-write.bin.new" and "kor1234.tmp" would count.
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if ((name != path && name.find(path) != std::string::npos) ||
        (name.rfind("kor", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp"))
      ++count;
  }
  return count;
}

// Hands the real write half the requested count, so 100 bytes asked gives at most 50 written: a
// short write rather than an error.
long HalfWrite(KorFile file, const void* buffer, long count) {
  return KorPlatformFileDefault().write(file, buffer, count / 2);
}
// Every write reports -1, while opening and creating still succeed as normal.
long FailWrite(KorFile, const void*, long) { return -1; }
// This and the next stub make both opening the file and creating a file beside it fail, so the
// save never reaches a write.
KorFile FailOpen(const char*, unsigned int) { return KOR_FILE_NONE; }
KorFile FailCreateBeside(const char*, char*, unsigned) { return KOR_FILE_NONE; }

// The pump catalogue is stored first as the file to protect, then each fault case tries to
// overwrite it with the every-type catalogue.
TEST(ToolsCatalogFile, FailedWriteLeavesTheOldFileWhole) {
  const std::string path = "tools-safe-write.bin";
  DeviceTable pump;
  MakePumpCatalog(pump);
  ASSERT_TRUE(StoreCatalog(path, pump, false, false));
  const std::string before = ReadWholeFile(path);
  DeviceTable other;
  MakeEveryTypeCatalog(other);

  struct Case {
    const char* what;
    long (*write)(KorFile, const void*, long);
    // With this set, `write` stays null and only the open and create functions are replaced.
    bool noFileAtAll;  // neither a new file beside it nor the file itself opens
  } cases[] = {{"short write", HalfWrite, false},
               {"failed write", FailWrite, false},
               {"no file to write", nullptr, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    {
      // The faulty functions are installed only inside this block; it closes before the checks,
      // which read the file back.
      ScopedOps<KorFileOps> ops(KorPlatformFile());
      if (c.write) ops->write = c.write;
      if (c.noFileAtAll) {
        ops->open = FailOpen;
        ops->createBeside = FailCreateBeside;
      }
      EXPECT_FALSE(WriteCatalog(path, CatalogForm(), other, &error));
    }
    // Every fault must give the same two-part message, naming the failure and promising the old
    // file is intact.
    EXPECT_NE(std::string::npos, error.find("cannot save the file (")) << error;
    EXPECT_NE(std::string::npos, error.find("the file is unchanged")) << error;
    // Compares raw bytes, so even a partly written file that still loads would fail the check.
    EXPECT_TRUE(before == ReadWholeFile(path));
    // A failed save may leave no scratch file beside the target.
    EXPECT_EQ(0, LeftOvers(path));
  }

  // Without faults the file is replaced and reads back.
#ifndef _WIN32
  namespace fs = std::filesystem;
  // An uncommon mode (rw-r-----) is set so a replacement that created a fresh file with default
  // permissions would show up below.
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(path, mode);
#endif
  std::string error;
  ASSERT_TRUE(WriteCatalog(path, CatalogForm(), other, &error)) << error;
  EXPECT_EQ(0, LeftOvers(path));
#ifndef _WIN32
  // Masked with perms::all so only the nine permission bits are compared.
  EXPECT_EQ(mode, fs::status(path).permissions() & fs::perms::all) << "permissions kept";
#endif
  DeviceTable loaded;
  CatalogForm form;
  ASSERT_TRUE(ReadCatalog(path, FormChoice(), loaded, &form, &error)) << error;
  // The every-type catalogue has two top-level devices, "Everything" and an empty one.
  EXPECT_EQ(2u, loaded.GetCount());
  std::remove(path.c_str());
}

// A file that cannot be read is named with the system's reason.
TEST(ToolsCatalogFile, ReadNamesTheSystemsReason) {
  // Each entry pairs a path with the reason its read must give: an absent file and a folder.
  struct Case {
    const char* path;
    const char* says;
  } cases[] = {{"tools-no-such-file.bin",
                "tools-no-such-file.bin: cannot open it for reading (No "
                "such file or directory)"},
               {".", ". is a folder, not a file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    DeviceTable table;
    CatalogForm form;
    EXPECT_FALSE(ReadCatalog(c.path, FormChoice(), table, &form, &error));
    EXPECT_NE(std::string::npos, error.find(c.says)) << error;
  }
#ifndef _WIN32
  namespace fs = std::filesystem;
  const std::string locked = "tools-locked.bin";
  DeviceTable pump;
  MakePumpCatalog(pump);
  ASSERT_TRUE(StoreCatalog(locked, pump, false, false));
  // With no permissions the open fails for an ordinary user, giving the system's "Permission
  // denied".
  fs::permissions(locked, fs::perms::none);
  std::string error;
  DeviceTable table;
  CatalogForm form;
  const bool read = ReadCatalog(locked, FormChoice(), table, &form, &error);
  // Permissions are restored and the file removed before the possible skip, so a skipped run
  // leaves no locked file behind.
  fs::permissions(locked, fs::perms::owner_all);
  std::remove(locked.c_str());
  // A user who can read the file anyway cannot produce the expected error, so the check is skipped
  // rather than failed.
  if (read) GTEST_SKIP() << "this user reads files without permission (root)";
  EXPECT_NE(std::string::npos, error.find("(Permission denied)")) << error;
#endif
}

}  // namespace
