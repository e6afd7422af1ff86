// SerdevHeapTest.cpp - the global-memory devices: the handle device's block, growth and its
// failures, sharing of the block, and the buffered file device's loading and write-back in
// each mode, including every failure of the write-back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SerdevSupport.h"
#include "support/HeapProbe.h"

using namespace serdevtest;

namespace {

std::string BlockBytes(KorHeapSerDev& dev, std::size_t n) {
  void* handle = dev.GetHandle();
  if (!handle) return "<none>";
  const char* data = static_cast<const char*>(KorPlatformMemory().lock(handle));
  std::string bytes(data, n);
  KorPlatformMemory().unlock(handle);
  return bytes;
}

TEST(SerdevHandle, RecordInTheBlock) {
  for (int encoding : {0, 1}) {
    SCOPED_TRACE(encoding);
    KorHandleSerDev dev;
    EXPECT_EQ(SDERR_OK, dev.GetStatus());
    dev.SetEncoding(encoding);
    char abc[] = "abc";
    EXPECT_EQ(5, dev.PutString(abc));
    EXPECT_EQ(5, dev.GetMaxDefinedSerDev());
    EXPECT_EQ(encoding ? Scrambled("abc\r\n") : std::string("abc\r\n"), BlockBytes(dev, 5));
  }
}

// A write that passes the data resizes the block to exactly its end, smaller than the
// initial 4 bytes too; writes inside the data leave the block as it is.
TEST(SerdevHandle, BlockEndsWhereTheDataEnds) {
  struct Case {
    long first, second;  // two PutBlock counts; the second at write position `at`
    long at;
    int resizes;
    std::size_t size;  // the last resize asked for this many bytes
  } cases[] = {{1, 0, 1, 1, 1}, {3, 0, 3, 1, 3}, {4, 0, 4, 0, 0}, {2, 5, 2, 2, 7}, {6, 2, 1, 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.second));
    ScopedMemoryFaults memory;
    KorHandleSerDev dev;
    std::string data = Pattern(16);
    ASSERT_EQ(c.first, dev.PutBlock(Mutable(data), c.first));
    ASSERT_EQ(c.at, dev.SeekWrite(c.at));
    ASSERT_EQ(c.second, dev.PutBlock(Mutable(data), c.second));
    EXPECT_EQ(c.resizes, memory->resizes);
    EXPECT_EQ(c.size, memory->lastResize);
  }
}

TEST(SerdevHandle, ZeroByteTransfersChangeNothing) {
  KorHandleSerDev dev;
  dev.SeekRead(5);
  ASSERT_EQ(SDERR_SEEK, dev.GetStatus());
  char x[] = "x";
  EXPECT_EQ(0, dev.PutBlock(x, 0));
  EXPECT_EQ(0, dev.GetBlock(x, 0));
  EXPECT_EQ(SDERR_SEEK, dev.GetStatus());
}

TEST(SerdevHandle, FailedAllocationLeavesNoBlock) {
  for (int heapFails : {0, 1}) {
    SCOPED_TRACE(heapFails);
    ScopedMemoryFaults memory;
    HeapProbe heap;
    if (heapFails)
      HeapProbe::failAll() = true;
    else
      memory->failAllocate = true;
    KorHandleSerDev dev;
    EXPECT_EQ(SDERR_IO, dev.GetStatus());
    EXPECT_EQ(nullptr, dev.GetHandle());
    char buffer[8] = "abc";
    dev.SeekRead(0);
    EXPECT_EQ(0, dev.PutBlock(buffer, 3));
    EXPECT_EQ(SDERR_IO, dev.GetStatus());
    dev.SeekRead(0);
    EXPECT_EQ(0, dev.PutString(buffer));
    EXPECT_EQ(SDERR_IO, dev.GetStatus());
    EXPECT_EQ(0, dev.GetMaxDefinedSerDev());
    KorHandleSerDev copy(dev);
    EXPECT_EQ(nullptr, copy.GetHandle());
    EXPECT_EQ(0, memory->releases);
  }
}

TEST(SerdevHandle, FailedGrowthKeepsTheData) {
  KorHandleSerDev dev;
  std::string data = Pattern(100);
  ASSERT_EQ(100, dev.PutBlock(Mutable(data), 100));
  ScopedMemoryFaults memory;
  memory->failResize = true;
  char more[] = "more";
  EXPECT_EQ(0, dev.PutBlock(more, 4));
  EXPECT_EQ(SDERR_IO, dev.GetStatus());
  EXPECT_EQ(0, dev.PutString(more));
  EXPECT_EQ(SDERR_IO, dev.GetStatus());
  EXPECT_EQ(100, dev.GetMaxDefinedSerDev());
  EXPECT_EQ(100, dev.TellWrite());
  // Inside the block no growth is needed.
  dev.SeekWrite(0);
  EXPECT_EQ(4, dev.PutBlock(more, 4));
  std::string back(100, '#');
  EXPECT_EQ(100, dev.GetBlock(Mutable(back), 100));
  EXPECT_EQ("more" + data.substr(4), back);
  EXPECT_EQ(memory->locks, memory->unlocks);
}

TEST(SerdevHandle, FailedLockMovesNothing) {
  KorHandleSerDev dev;
  char data[] = "ab\r\ncd";
  dev.PutBlock(data, 6);
  dev.SeekWrite(0);
  ScopedMemoryFaults memory;
  memory->failLock = true;
  char buffer[8] = "#######";
  const long results[] = {dev.PutBlock(data, 2), dev.GetBlock(buffer, 2), dev.PutString(data),
                          dev.GetString(buffer, 8)};
  for (long r : results) EXPECT_EQ(0, r);
  EXPECT_EQ(SDERR_IO, dev.GetStatus());
  EXPECT_EQ(0, dev.TellRead());
  EXPECT_EQ(0, dev.TellWrite());
  EXPECT_EQ('#', buffer[0]);
}

// Growth by one sharer is seen by the others; the block never shrinks under a sharer whose
// defined size is larger; it is freed once, by the last sharer.
TEST(SerdevHandle, SharersSeeGrowthAndFreeOnce) {
  ScopedMemoryFaults memory;
  {
    KorHandleSerDev a;
    char ten[] = "0123456789";
    a.PutBlock(ten, 10);
    KorHandleSerDev b(a);
    std::string big = Pattern(5000);
    a.PutBlock(Mutable(big), 5000);
    EXPECT_EQ(a.GetHandle(), b.GetHandle());
    char xy[] = "XY";
    EXPECT_EQ(2, b.PutBlock(xy, 2));  // at b's own end, 10, inside a's data
    EXPECT_EQ(12, b.GetMaxDefinedSerDev());
    std::string back(5010, '#');
    EXPECT_EQ(5010, a.GetBlock(Mutable(back), 5010));
    EXPECT_EQ("0123456789XY" + big.substr(2), back);

    KorHandleSerDev c;
    c = b;
    EXPECT_EQ(1, memory->releases) << "c's own block went at the assignment";
    EXPECT_EQ(a.GetHandle(), c.GetHandle());
  }
  EXPECT_EQ(2, memory->releases);
}

// ---- KorBufferedFileSerDev --------------------------------------------------------------

class SerdevBuffered : public ::testing::Test {
protected:
  std::string Make(const std::string& bytes, const std::string& name = "data.bin") {
    std::string path = m_dir.Path(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir m_dir;
  MessageProbe m_messages;
};

TEST_F(SerdevBuffered, LoadsTheFileInReadAndAppendModes) {
  for (SDMODE mode : {SDMODE_READ, SDMODE_APPEND}) {
    SCOPED_TRACE(mode);
    std::string path = Make("0123456789");
    {
      ScopedFileFaults files;
      KorBufferedFileSerDev dev(Mutable(path), mode);
      EXPECT_EQ(SDERR_OK, dev.GetStatus());
      EXPECT_EQ(10, dev.GetMaxDefinedSerDev());
      EXPECT_EQ(10, dev.TellWrite());
      EXPECT_EQ(0, dev.TellRead());
      EXPECT_EQ(files->opens, files->closes) << "the file is not held open";
      std::string back(10, '#');
      EXPECT_EQ(10, dev.GetBlock(Mutable(back), 10));
      EXPECT_EQ("0123456789", back);
      files->opens = 0;
      // Destroyed unchanged: the file is not touched.
    }
    EXPECT_EQ("0123456789", ReadFile(path));
    EXPECT_EQ(std::vector<std::string>{"data.bin"}, m_dir.Files());
  }
  EXPECT_EQ(0, m_messages.count());
}

TEST_F(SerdevBuffered, ChangedStreamIsWrittenBack) {
  std::string path = Make("0123456789");
  {
    KorBufferedFileSerDev dev(Mutable(path), SDMODE_READ);
    char x[] = "x";
    EXPECT_EQ(3, dev.PutString(x));
    EXPECT_EQ("0123456789", ReadFile(path)) << "nothing reaches the file before the end";
  }
  EXPECT_EQ("0123456789x\r\n", ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"data.bin"}, m_dir.Files()) << "no file left beside it";
  EXPECT_EQ(0, m_messages.count());
}

TEST_F(SerdevBuffered, CreateModeAlwaysWrites) {
  std::string path = Make("old contents");
  { KorBufferedFileSerDev dev(Mutable(path), SDMODE_CREATE); }
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ("", ReadFile(path)) << "a defined size of 0 leaves an empty file";
  std::string fresh = m_dir.Path("fresh.bin");
  {
    KorBufferedFileSerDev dev(Mutable(fresh), SDMODE_CREATE);
    EXPECT_FALSE(FileExists(fresh)) << "the file is not touched before the end";
    dev.SetEncoding(1);
    char text[] = "encoded";
    dev.PutString(text);
  }
  EXPECT_EQ(Scrambled("encoded\r\n"), ReadFile(fresh));
  KorBufferedFileSerDev back(Mutable(fresh), SDMODE_READ);
  back.SetEncoding(1);
  char buffer[16];
  EXPECT_EQ(8, back.GetString(buffer, sizeof buffer));
  EXPECT_STREQ("encoded", buffer);
}

TEST_F(SerdevBuffered, MissingFileLoadsNothingAndWritesNothing) {
  std::string path = m_dir.Path("missing.bin");
  ScopedFileFaults files;
  for (SDMODE mode : {SDMODE_READ, SDMODE_APPEND}) {
    KorBufferedFileSerDev dev(Mutable(path), mode);
    EXPECT_EQ(SDERR_IO, dev.GetStatus());
    EXPECT_EQ(nullptr, dev.GetHandle());
    char x[] = "x";
    EXPECT_EQ(0, dev.PutBlock(x, 1));
  }
  EXPECT_EQ(0, files->opens) << "existence is tested first";
  EXPECT_FALSE(FileExists(path));
  EXPECT_EQ(0, m_messages.count());
}

TEST_F(SerdevBuffered, RefusedArgumentsOpenAndAllocateNothing) {
  std::string ok(254, 'p'), tooLong(255, 'p');
  ScopedFileFaults files;
  ScopedMemoryFaults memory;
  files->failOpen = true;  // a write-back of the accepted path fails quietly into the probe
  struct Case {
    char* path;
    int mode;
    SDERROR status;
  } cases[] = {{Mutable(tooLong), SDMODE_CREATE, SDERR_IO},
               {nullptr, SDMODE_CREATE, SDERR_IO},
               {Mutable(ok), 3, SDERR_IO},
               {Mutable(ok), -2, SDERR_IO},
               {Mutable(ok), SDMODE_CREATE, SDERR_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    memory->allocates = 0;
    KorBufferedFileSerDev dev(c.path, static_cast<SDMODE>(c.mode));
    EXPECT_EQ(c.status, dev.GetStatus());
    EXPECT_EQ(c.status == SDERR_OK ? 1 : 0, memory->allocates);
  }
  EXPECT_EQ(1, files->opens) << "only the accepted path's write-back tried to open";
  EXPECT_EQ(1, m_messages.count());
}

// The write-back is one whole-file save: a failure to write the new contents leaves the old
// file whole and shows the message once; where no new file can take the old one's place, the
// file is written in place instead.
TEST_F(SerdevBuffered, WriteBackSavesWholeOrKeepsTheOldFile) {
  struct Case {
    const char* name;
    void (*arrange)(FileFaults&);
    bool saved;
  } cases[] = {
      {"short write", [](FileFaults& f) { f.shortenWrite = 1; }, false},
      {"write refused", [](FileFaults& f) { f.writeLimit = 0; }, false},
      {"no file beside it, written in place", [](FileFaults& f) { f.failCreateBeside = true; },
       true},
      {"replacement refused, written in place", [](FileFaults& f) { f.failReplace = true; }, true},
      {"neither works", [](FileFaults& f) { f.failCreateBeside = f.failOpen = true; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageProbe messages;
    std::string path = Make("old contents");
    {
      ScopedFileFaults files;
      {
        KorBufferedFileSerDev dev(Mutable(path), SDMODE_APPEND);
        char text[] = " and new ones";
        dev.PutString(text);
        c.arrange(FileFaults::Get());
      }
      EXPECT_EQ(1, files->creates);
    }
    EXPECT_EQ(c.saved ? 0 : 1, messages.count());
    if (!c.saved) {
      EXPECT_EQ("Error saving file", messages.text());
      EXPECT_EQ("Vembrik", messages.caption());
    }
    EXPECT_EQ(c.saved ? "old contents and new ones\r\n" : "old contents", ReadFile(path));
    EXPECT_EQ(std::vector<std::string>{"data.bin"}, m_dir.Files()) << "nothing left beside it";
  }
}

// Copies share the block and the duty to write back: one write-back, by the last of them,
// of the largest defined size any of them reached.
TEST_F(SerdevBuffered, SharersWriteBackOnce) {
  std::string path = Make("abc");
  ScopedFileFaults files;
  ScopedMemoryFaults memory;
  {
    KorBufferedFileSerDev* first = new KorBufferedFileSerDev(Mutable(path), SDMODE_READ);
    KorBufferedFileSerDev second(*first);
    KorBufferedFileSerDev third(Mutable(path), SDMODE_READ);
    third = second;  // third's own unchanged block goes without a write-back
    EXPECT_EQ(1, memory->releases);
    char more[] = "defgh";
    first->PutBlock(more, 5);
    delete first;
    EXPECT_EQ(0, files->creates);
    EXPECT_EQ("abc", ReadFile(path));
    char y[] = "Y";
    third.SeekWrite(0);
    third.PutBlock(y, 1);
  }
  EXPECT_EQ(1, files->creates);
  EXPECT_EQ(2, memory->releases);
  EXPECT_EQ("Ybcdefgh", ReadFile(path));
  EXPECT_EQ(0, m_messages.count());
}

// A file that could not be loaded whole is never written back: that would cut it or pad it
// with zeros. Writes to it fail, rather than report success and vanish.
TEST_F(SerdevBuffered, PartlyLoadedFileIsNeverWrittenBack) {
  struct Case {
    const char* name;
    void (*arrange)(FileFaults&);
    long defined;
    bool hasBlock;
  } cases[] = {
      {"short read", [](FileFaults& f) { f.readLimit = 4; }, 4, true},
      {"failed read", [](FileFaults& f) { f.failRead = true; }, 0, true},
      {"length not found", [](FileFaults& f) { f.failSeekEnd = true; }, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Make("0123456789");
    ScopedFileFaults files;
    {
      c.arrange(FileFaults::Get());
      KorBufferedFileSerDev dev(Mutable(path), SDMODE_APPEND);
      EXPECT_EQ(SDERR_IO, dev.GetStatus());
      EXPECT_EQ(c.defined, dev.GetMaxDefinedSerDev());
      EXPECT_EQ(c.defined, dev.TellWrite());
      EXPECT_EQ(c.hasBlock, dev.GetHandle() != nullptr);
      char x[] = "x";
      dev.SeekWrite(dev.TellWrite());  // status back to SDERR_OK
      EXPECT_EQ(0, dev.PutBlock(x, 1));
      EXPECT_EQ(SDERR_IO, dev.GetStatus());
      dev.SeekWrite(dev.TellWrite());  // status back to SDERR_OK
      EXPECT_EQ(0, dev.PutString(x));
      EXPECT_EQ(SDERR_IO, dev.GetStatus());
      KorBufferedFileSerDev copy(dev);
      copy.SeekWrite(copy.TellWrite());
      EXPECT_EQ(0, copy.PutBlock(x, 1)) << "a copy shares the refusal";
      EXPECT_EQ(SDERR_IO, copy.GetStatus());
      EXPECT_EQ(c.defined, dev.GetMaxDefinedSerDev());
      EXPECT_EQ(files->opens, files->closes);
    }
    EXPECT_EQ(0, files->creates);
    EXPECT_EQ("0123456789", ReadFile(path));
  }
  EXPECT_EQ(0, m_messages.count());
}

TEST_F(SerdevBuffered, FailedAllocationAtConstruction) {
  std::string path = Make("0123456789");
  ScopedMemoryFaults memory;
  ScopedFileFaults files;
  memory->failAllocate = true;
  for (SDMODE mode : {SDMODE_READ, SDMODE_CREATE}) {
    SCOPED_TRACE(mode);
    {
      KorBufferedFileSerDev dev(Mutable(path), mode);
      EXPECT_EQ(SDERR_IO, dev.GetStatus());
      EXPECT_EQ(nullptr, dev.GetHandle());
      // Reading mode keeps the file's length; the missing block fails every transfer.
      const long length = mode == SDMODE_READ ? 10 : 0;
      EXPECT_EQ(length, dev.GetMaxDefinedSerDev());
      EXPECT_EQ(length, dev.TellWrite());
      EXPECT_EQ(0, dev.TellRead());
      if (mode == SDMODE_READ) {
        char buffer[16] = "#";
        EXPECT_EQ(0, dev.GetString(buffer, sizeof buffer));
        EXPECT_EQ(SDERR_IO, dev.GetStatus());
        EXPECT_EQ('#', buffer[0]);
      }
    }
    EXPECT_EQ(files->opens, files->closes);
    EXPECT_EQ(0, files->creates) << "no block, no write-back";
  }
  EXPECT_EQ("0123456789", ReadFile(path));
}

#ifndef _WIN32
// Without a window system the message is one line on standard error.
TEST(SerdevMessage, PosixMessageIsOneLineOnStandardError) {
  ::testing::internal::CaptureStderr();
  KorPlatformMessageDefault().showError("Error saving file", "Vembrik");
  EXPECT_EQ("Vembrik: Error saving file\n", ::testing::internal::GetCapturedStderr());
}
#endif

}  // namespace
