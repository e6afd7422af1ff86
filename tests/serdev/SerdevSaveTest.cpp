// SerdevSaveTest.cpp - the whole-file save behind the buffered device's write-back: the order
// of its steps, the choice between replacing the file and writing it in place, every step
// failing in turn, and real files with other names, links, permissions and open handles.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "SerdevSupport.h"
#include "platform/PlatformSave.h"
#include "support/FaultInjector.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace serdevtest;
namespace fs = std::filesystem;

namespace {

// Records the name of every step of a save, in order, and passes it on.
class StepRecorder {
public:
  StepRecorder() : m_ops(KorPlatformFile()) {
    Steps().clear();
    m_ops->open = [](const char* p, unsigned int f) { return Note("open", Real().open(p, f)); };
    m_ops->seek = [](KorFile h, long o, int w) { return Note("seek", Real().seek(h, o, w)); };
    m_ops->read = [](KorFile h, void* b, long n) { return Note("read", Real().read(h, b, n)); };
    m_ops->write = [](KorFile h, const void* b, long n) {
      return Note("write", Real().write(h, b, n));
    };
    m_ops->close = [](KorFile h) {
      Steps().push_back("close");
      Real().close(h);
    };
    m_ops->replace = [](const char* a, const char* b) {
      return Note("replace", Real().replace(a, b));
    };
    m_ops->remove = [](const char* p) { return Note("remove", Real().remove(p)); };
    m_ops->createBeside = [](const char* t, char* n, unsigned s) {
      return Note("createBeside", Real().createBeside(t, n, s));
    };
    m_ops->resize = [](KorFile h, long n) { return Note("resize", Real().resize(h, n)); };
    m_ops->flush = [](KorFile h) { return Note("flush", Real().flush(h)); };
    m_ops->flushFolder = [](const char* p) { return Note("flushFolder", Real().flushFolder(p)); };
  }
  static std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
  }

private:
  static const KorFileOps& Real() { return KorPlatformFileDefault(); }
  template <typename T>
  static T Note(const char* name, T result) {
    Steps().push_back(name);
    return result;
  }
  ScopedOps<KorFileOps> m_ops;
};

int Save(const std::string& path, const std::string& bytes, int* error = nullptr) {
  return KorSaveFile(path.c_str(), bytes.data(), static_cast<long>(bytes.size()), error);
}

TEST(FileSave, ReplacesTheFileOnlyOnceTheNewContentsAreOnDisk) {
  TempDir dir;
  const std::string path = dir.Path("data.bin");
  WriteFile(path, "old contents");
  StepRecorder steps;
  ASSERT_EQ(1, Save(path, "new"));
  EXPECT_EQ((std::vector<std::string>{"createBeside", "write", "flush", "close", "replace",
                                      "flushFolder"}),
            StepRecorder::Steps());
  EXPECT_EQ("new", ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"data.bin"}, dir.Files());
}

// A file with a second name is written in place: room first, so that a full disk fails
// before an old byte is overwritten; then the bytes, the cut to length and the flush.
TEST(FileSave, InPlaceMakesRoomBeforeOverwritingAndCutsAfter) {
  struct Case {
    const char* name;
    std::string old, fresh;
    std::vector<std::string> steps;
  } cases[] = {
      {"growing",
       "old",
       "new and longer",
       {"open", "seek", "seek", "read", "resize", "seek", "write", "flush", "close"}},
      {"shrinking",
       "old and longer",
       "new",
       {"open", "seek", "seek", "read", "seek", "write", "resize", "flush", "close"}},
      {"to nothing",
       "old",
       "",
       {"open", "seek", "seek", "read", "seek", "resize", "flush", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.Path("data.bin"), other = dir.Path("other.bin");
    WriteFile(path, c.old);
    fs::create_hard_link(path, other);
    StepRecorder steps;
    ASSERT_EQ(1, Save(path, c.fresh));
    EXPECT_EQ(c.steps, StepRecorder::Steps());
    EXPECT_EQ(c.fresh, ReadFile(path));
    EXPECT_EQ(c.fresh, ReadFile(other)) << "the other name sees the new contents";
  }
}

// Where no file can be made beside it, or the new one cannot take its place, the file is
// written in place; nothing is left beside it.
TEST(FileSave, FallsBackToWritingInPlace) {
  for (bool refuseReplace : {false, true}) {
    SCOPED_TRACE(refuseReplace ? "replacement refused" : "no file beside it");
    TempDir dir;
    const std::string path = dir.Path("data.bin");
    WriteFile(path, "old contents");
    ScopedFileFaults files;
    files->failCreateBeside = !refuseReplace;
    files->failReplace = refuseReplace;
    ASSERT_EQ(1, Save(path, "new"));
    EXPECT_EQ("new", ReadFile(path));
    EXPECT_EQ(std::vector<std::string>{"data.bin"}, dir.Files());
  }
}

// Every step failing in turn, in every way a save can go: the file holds either its old
// contents or the new ones, whole, and nothing is left open, allocated or beside it.
TEST(FileSave, EveryStepFailingLeavesTheOldOrTheNewContentsWhole) {
  struct Case {
    const char* name;
    bool exists, secondName;
    std::string old, fresh;
  } cases[] = {
      {"replaced", true, false, "old contents", "new contents, longer than the old"},
      {"in place, growing", true, true, "old", "new contents, longer than the old"},
      {"in place, shrinking", true, true, "old contents, longer than the new", "new"},
      {"new file", false, false, "", "new contents"},
  };
  for (const Case& c : cases) {
    for (FaultInjector::Mode mode : {FaultInjector::kFail, FaultInjector::kShort}) {
      SCOPED_TRACE(std::string(c.name) +
                   (mode == FaultInjector::kShort ? ", short transfers" : ""));
      TempDir dir;
      const std::string path = dir.Path("data.bin"), other = dir.Path("other.bin");
      std::vector<std::string> files{"data.bin"};
      if (c.secondName) files.push_back("other.bin");
      FaultInjector injector;
      const long points = RunFaultSweep(injector, mode, [&](FaultInjector& inj) {
        std::error_code ignored;
        fs::remove(path, ignored);
        fs::remove(other, ignored);
        if (c.exists) WriteFile(path, c.old);
        if (c.secondName) fs::create_hard_link(path, other);
        int result, error = 0;
        {
          ArmedScope armed(inj);
          result = Save(path, c.fresh, &error);
        }
        EXPECT_EQ(0, inj.OpenFiles());
        EXPECT_EQ(0, inj.HeapBlocks());
        if (result) {
          EXPECT_EQ(0, error);
          EXPECT_EQ(c.fresh, ReadFile(path));
        } else {
          EXPECT_TRUE(inj.Injected());
          if (c.exists) {
            EXPECT_EQ(c.old, ReadFile(path)) << inj.InjectedAt();
          } else {
            EXPECT_FALSE(FileExists(path)) << "a new file that failed is removed";
          }
        }
        if (c.secondName) {
          EXPECT_EQ(ReadFile(path), ReadFile(other));
        }
        std::vector<std::string> expected = files;
        if (!c.exists && !result) expected.clear();
        EXPECT_EQ(expected, dir.Files()) << "nothing left beside it (" << inj.InjectedAt() << ")";
      });
      EXPECT_GT(points, 0);
    }
  }
}

// Real files: the save follows links, keeps the file's permissions and other names, and
// works in a folder it may not write and on a file another handle holds open.
class FileSaveOnDisk : public ::testing::Test {
protected:
  std::string Make(const std::string& name, const std::string& bytes) {
    const std::string path = m_dir.Path(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir m_dir;
};

TEST_F(FileSaveOnDisk, SymbolicLinkKeepsPointingAtTheFileItSaves) {
  const std::string target = Make("target.bin", "old contents");
  const std::string link = m_dir.Path("link.bin");
  std::error_code ec;
  fs::create_symlink(target, link, ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  ASSERT_EQ(1, Save(link, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ("new", ReadFile(target));
  EXPECT_EQ((std::vector<std::string>{"link.bin", "target.bin"}), m_dir.Files());
}

TEST_F(FileSaveOnDisk, SecondHardLinkSeesTheNewContents) {
  const std::string path = Make("data.bin", "old contents");
  const std::string other = m_dir.Path("other.bin");
  std::error_code ec;
  fs::create_hard_link(path, other, ec);
  if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
  ASSERT_EQ(1, Save(path, "new contents, longer"));
  EXPECT_EQ("new contents, longer", ReadFile(path));
  EXPECT_EQ("new contents, longer", ReadFile(other));
  EXPECT_EQ(std::vector<std::string>({"data.bin", "other.bin"}), m_dir.Files());
#ifndef _WIN32
  EXPECT_EQ(2u, fs::hard_link_count(path));  // the runtime counts no links on Windows
#endif
}

TEST_F(FileSaveOnDisk, FileOpenElsewhereIsSaved) {
  const std::string path = Make("data.bin", "old contents");
  const KorFileOps& ops = KorPlatformFileDefault();
  KorFile held = ops.open(path.c_str(), KOR_OF_READ | KOR_OF_SHARE_DENY_NONE);
  ASSERT_NE(KOR_FILE_NONE, held);
  EXPECT_EQ(1, Save(path, "new"));
  ops.close(held);
  EXPECT_EQ("new", ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"data.bin"}, m_dir.Files());
}

#ifndef _WIN32
TEST_F(FileSaveOnDisk, KeepsThePermissions) {
  const std::string path = Make("data.bin", "old contents");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(1, Save(path, "new"));
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
            fs::status(path).permissions() & fs::perms::all);
}

// Folder and file permissions do not bind the superuser: there the case runs in a child
// process that has given up its rights for those of an ordinary user owning the folder.
// `scenario` returns true when everything it checks holds.
template <typename Scenario>
void AsOrdinaryUser(const std::string& folder, Scenario scenario) {
  if (geteuid() != 0) {
    EXPECT_TRUE(scenario());
    return;
  }
  const uid_t nobody = 65534;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    ASSERT_EQ(0, lchown(entry.path().c_str(), nobody, nobody));
  ASSERT_EQ(0, chown(folder.c_str(), nobody, nobody));
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool ok = setgid(nobody) == 0 && setuid(nobody) == 0 && scenario();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the case failed as an ordinary user";
}

TEST_F(FileSaveOnDisk, WritableFileInAFolderItMayNotWriteIsWrittenInPlace) {
  const std::string path = Make("data.bin", "old contents");
  const std::string folder = fs::path(path).parent_path().string();
  AsOrdinaryUser(folder, [&] {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const int result = Save(path, "new contents, longer");
    fs::permissions(folder, fs::perms::owner_all);
    return result == 1 && ReadFile(path) == "new contents, longer" &&
           m_dir.Files() == std::vector<std::string>{"data.bin"};
  });
}

TEST_F(FileSaveOnDisk, FileItMayNotWriteIsRefused) {
  const std::string path = Make("data.bin", "old contents");
  AsOrdinaryUser(fs::path(path).parent_path().string(), [&] {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    int error = 0;
    return Save(path, "new", &error) == 0 && error != 0 && ReadFile(path) == "old contents";
  });
}
#endif

}  // namespace
