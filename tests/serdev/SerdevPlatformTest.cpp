// SerdevPlatformTest.cpp - the backend's own file and movable-memory operations (the real
// Windows calls under Wine, POSIX files and the C heap on Linux).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SerdevSupport.h"

using namespace serdevtest;

namespace {

// A fresh block must read all zero through its locked pointer, and each resize must keep the first
// 100 bytes and zero everything after them.
TEST(SerdevPlatform, MemoryIsZeroedAndKeepsItsBytesWhenResized) {
  const KorMemoryOps& ops = KorPlatformMemoryDefault();
  KorMemory block = ops.allocate(100);
  ASSERT_NE(nullptr, block);
  char* data = static_cast<char*>(ops.lock(block));
  ASSERT_NE(nullptr, data);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(0, data[i]) << i;
  std::memset(data, 'x', 100);
  ops.unlock(block);

  // The second pass grows the already grown 5000-byte block, and resize may return a new handle,
  // so block takes that value only once it is checked.
  for (std::size_t size : {5000u, 100000u}) {
    KorMemory grown = ops.resize(block, size);
    ASSERT_NE(nullptr, grown);
    block = grown;
    data = static_cast<char*>(ops.lock(block));
    ASSERT_NE(nullptr, data);
    for (int i = 0; i < 100; ++i) ASSERT_EQ('x', data[i]) << i;
    for (std::size_t i = 100; i < size; ++i) ASSERT_EQ(0, data[i]) << i;
    ops.unlock(block);
  }
  ops.release(block);

  // A zero-byte block still gets a handle, while resizing a null handle gives null rather than a
  // new block.
  KorMemory empty = ops.allocate(0);
  ASSERT_NE(nullptr, empty) << "a block of 0 bytes is still a block";
  ops.release(empty);
  EXPECT_EQ(nullptr, ops.resize(nullptr, 10));
}

TEST(SerdevPlatform, FilesOpenSeekReadWriteAndReplace) {
  TempDir dir;
  const KorFileOps& ops = KorPlatformFileDefault();
  std::string path = dir.Path("file.bin"), other = dir.Path("other.bin");

  // Opening a missing file to read must fail without creating it, as the exists check that follows
  // confirms.
  EXPECT_EQ(KOR_FILE_NONE, ops.open(path.c_str(), KOR_OF_READ | KOR_OF_SHARE_DENY_NONE));
  EXPECT_EQ(0, ops.exists(path.c_str()));
  EXPECT_EQ(KOR_FILE_NONE, ops.open(dir.Path("").c_str(), KOR_OF_READ | KOR_OF_SHARE_DENY_NONE));

  KorFile f = ops.open(path.c_str(), KOR_OF_CREATE | KOR_OF_SHARE_DENY_NONE | KOR_OF_READWRITE);
  ASSERT_NE(KOR_FILE_NONE, f);
  EXPECT_EQ(6, ops.write(f, "abcdef", 6));
  // Seek returns the position counted from the start, so the end of the six written bytes gives 6.
  EXPECT_EQ(6, ops.seek(f, 0, KOR_SEEK_END));
  EXPECT_EQ(2, ops.seek(f, 2, KOR_SEEK_BEGIN));
  // After the empty write the length stays 6, so reading from position 2 gives "cdef", then 0 at
  // the end.
  EXPECT_EQ(0, ops.write(f, "", 0)) << "writing nothing must not cut the file";
  char buffer[16];
  EXPECT_EQ(4, ops.read(f, buffer, 16));
  EXPECT_EQ(0, std::memcmp(buffer, "cdef", 4));
  EXPECT_EQ(0, ops.read(f, buffer, 16));
  ops.close(f);
  EXPECT_EQ("abcdef", ReadFile(path));
  EXPECT_EQ(1, ops.exists(path.c_str()));

  // Read-only: writing fails.
  f = ops.open(path.c_str(), KOR_OF_READ | KOR_OF_SHARE_DENY_NONE);
  ASSERT_NE(KOR_FILE_NONE, f);
  // Either 0 or a negative result is accepted for the refused write.
  EXPECT_GE(0, ops.write(f, "zz", 2));
  ops.close(f);

  // Read-write without create keeps the contents.
  f = ops.open(path.c_str(), KOR_OF_SHARE_DENY_NONE | KOR_OF_READWRITE);
  ASSERT_NE(KOR_FILE_NONE, f);
  EXPECT_EQ(6, ops.seek(f, 0, KOR_SEEK_END));
  ops.close(f);

  WriteFile(other, "replacement");
  // Replace moves other onto path, so a second replace with no source fails, as does removing the
  // same file twice.
  EXPECT_EQ(1, ops.replace(other.c_str(), path.c_str()));
  EXPECT_EQ("replacement", ReadFile(path));
  EXPECT_EQ(0, ops.exists(other.c_str()));
  EXPECT_EQ(0, ops.replace(other.c_str(), path.c_str()));
  EXPECT_EQ(1, ops.remove(path.c_str()));
  EXPECT_EQ(0, ops.remove(path.c_str()));
}

}  // namespace
