// SetSafetyTest.cpp - korutil set on a file that others edit at the same time, on a file it
// may not write, and on a file reached through a symbolic link.
#include "tests/tools/CatalogFixtures.h"
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// One device "Plc" with the DINT parameters A0..A<n-1> and B0..B<n-1>, all 0.
std::string MakeCounters(const std::string& path, int n) {
  DeviceTable table;
  DeviceDescription plc(const_cast<char*>("Plc"), const_cast<char*>("P"), const_cast<char*>("I"));
  for (int i = 0; i < n; ++i) {
    AddSimple(plc, i, ("A" + std::to_string(i)).c_str(), PT_DINT, "0");
    AddSimple(plc, 100 + i, ("B" + std::to_string(i)).c_str(), PT_DINT, "0");
  }
  table.AddDevice(&plc);
  EXPECT_TRUE(StoreCatalog(path, table, false, false));
  return path;
}

// Two programs each set their own parameters of one file, one after another, at the same
// time as the other: the lock makes every set read the file as the last one left it, so
// every edit of both is in the final file.
TEST(ToolsSetSafety, EditsRunningAtTheSameTimeAllLand) {
  const int kEdits = 12;
  const std::string path = MakeCounters("tools-set-concurrent.bin", kEdits);
  std::vector<std::string> failures[2];
  auto editor = [&](int which) {
    const std::string prefix = which == 0 ? "A" : "B";
    for (int i = 0; i < kEdits; ++i) {
      ToolResult r = RunKorutil(
          {"set", path, "Plc", prefix + std::to_string(i), std::to_string(1000 * (which + 1) + i)});
      if (r.exitCode != 0) failures[which].push_back(prefix + std::to_string(i) + ": " + r.err);
    }
  };
  std::thread first(editor, 0), second(editor, 1);
  first.join();
  second.join();
  for (const auto& list : failures)
    for (const std::string& f : list) ADD_FAILURE() << f;
  for (int which = 0; which < 2; ++which) {
    for (int i = 0; i < kEdits; ++i) {
      const std::string name = (which == 0 ? "A" : "B") + std::to_string(i);
      ToolResult r = RunKorutil({"get", path, "Plc", name});
      EXPECT_EQ(std::to_string(1000 * (which + 1) + i) + "\n", r.out) << name << " lost; " << r.err;
    }
  }
  std::remove(path.c_str());
}

TEST(ToolsSetSafety, SetThroughASymbolicLinkSavesTheFileItNames) {
#ifdef _WIN32
  GTEST_SKIP() << "making a symbolic link on Windows needs SeCreateSymbolicLinkPrivilege "
                  "(an administrator or developer mode), which a test run does not have";
#else
  const std::string target = MakeCounters("tools-set-target.bin", 1);
  const std::string link = "tools-set-link.bin";
  std::remove(link.c_str());
  fs::create_symlink(target, link);
  ToolResult r = RunKorutil({"set", link, "Plc", "A0", "42"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ("42\n", RunKorutil({"get", target, "Plc", "A0"}).out);
  std::remove(link.c_str());
  std::remove(target.c_str());
#endif
}

// A file this user may not write is refused with the system's reason and left as it was.
// File permissions do not bind the superuser: there korutil runs in a child process that
// has given up its rights for those of an ordinary user.
TEST(ToolsSetSafety, SetOnAFileItMayNotWriteIsRefusedWithTheReason) {
  // In the shared temporary folder, where an ordinary user may create its error file.
  const std::string path = (fs::temp_directory_path() / "korutil-set-readonly.bin").string();
  MakeCounters(path, 1);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = ReadWholeFile(path);
#ifdef _WIN32
  const ToolResult r = RunKorutil({"set", path, "Plc", "A0", "5"});
  const int exitCode = r.exitCode;
  const std::string err = r.err;
  const char* reason = "denied";  // "Access denied", "Access is denied"
#else
  const std::string errFile = (fs::temp_directory_path() / "korutil-set-readonly.err").string();
  std::remove(errFile.c_str());
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    if (!freopen(errFile.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(98);
    execl(KORUTIL_TOOL_PATH, KORUTIL_TOOL_PATH, "set", path.c_str(), "Plc", "A0", "5",
          static_cast<char*>(nullptr));
    _exit(97);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  const int exitCode = WEXITSTATUS(status);
  const std::string err = ReadWholeFile(errFile);
  std::remove(errFile.c_str());
  const char* reason = "Permission denied";
#endif
  EXPECT_EQ(1, exitCode);
  EXPECT_NE(std::string::npos, err.find(reason)) << err;
  EXPECT_TRUE(IsOneLine(err)) << err;
  EXPECT_TRUE(before == ReadWholeFile(path)) << "the file changed";
  fs::permissions(path, fs::perms::owner_all);
  std::remove(path.c_str());
}

}  // namespace
