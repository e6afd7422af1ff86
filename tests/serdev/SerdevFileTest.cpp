// SerdevFileTest.cpp - the file device: open modes over real files, the caller's data left
// alone with encoding on, and every injected fault of the file operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SerdevSupport.h"

using namespace serdevtest;

namespace {

// Gives each test its own temporary directory; Make writes the given bytes to a file of the given
// name there and returns the path, so every test starts from known contents.
class SerdevFile : public ::testing::Test {
protected:
  std::string Make(const std::string& bytes, const std::string& name = "data.bin") {
    std::string path = m_dir.Path(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir m_dir;
};

TEST_F(SerdevFile, OpenModes) {
  std::string path = Make("0123456789");
  {
    KorFileSerDev dev(Mutable(path), SDMODE_READ);
    EXPECT_EQ(SDERR_OK, dev.GetStatus());
    EXPECT_EQ(10, dev.GetMaxDefinedSerDev());
    // Read mode puts the write position at the file's end, 10, as append mode does, while reading
    // starts at 0.
    EXPECT_EQ(10, dev.TellWrite());
    EXPECT_EQ(0, dev.TellRead());
    EXPECT_EQ(-1, dev.GetMaxSerDev());
    char x[] = "x";
    // A write in read mode returns 0 with SDERR_IO and leaves the write position at 10.
    EXPECT_EQ(0, dev.PutBlock(x, 1)) << "read only";
    EXPECT_EQ(SDERR_IO, dev.GetStatus());
    EXPECT_EQ(10, dev.TellWrite());
    char buffer[20];
    dev.SeekRead(5);
    // Asking for 20 bytes from position 5 of a 10-byte file yields the 5 that remain, with
    // SDERR_EOF.
    EXPECT_EQ(5, dev.GetBlock(buffer, 20));
    EXPECT_EQ(SDERR_EOF, dev.GetStatus());
  }
  {
    KorFileSerDev dev(Mutable(path), SDMODE_APPEND);
    char x[] = "x";
    // The 1-byte text plus CR LF makes 3 bytes, so the defined size grows from 10 to 13.
    EXPECT_EQ(3, dev.PutString(x));
    EXPECT_EQ(13, dev.GetMaxDefinedSerDev());
  }
  EXPECT_EQ("0123456789x\r\n", ReadFile(path));
  {
    // Create mode empties the existing file on opening, so the defined size is 0 and the file
    // reads back empty.
    KorFileSerDev dev(Mutable(path), SDMODE_CREATE);
    EXPECT_EQ(SDERR_OK, dev.GetStatus());
    EXPECT_EQ(0, dev.GetMaxDefinedSerDev());
  }
  EXPECT_EQ("", ReadFile(path));
}

TEST_F(SerdevFile, MissingFileOrBadArgumentsOpenNothing) {
  std::string missing = m_dir.Path("missing.bin");
  std::string folder = m_dir.Path("");
  ScopedFileFaults files;
  struct Case {
    char* path;
    int mode;
    int opens;
  } cases[] = {{Mutable(missing), SDMODE_READ, 1},
               {Mutable(missing), SDMODE_APPEND, 1},
               {Mutable(folder), SDMODE_CREATE, 1},
               {nullptr, SDMODE_CREATE, 0},
               {Mutable(missing), 3, 0},
               {Mutable(missing), -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    files->opens = 0;
    KorFileSerDev dev(c.path, static_cast<SDMODE>(c.mode));
    EXPECT_EQ(SDERR_IO, dev.GetStatus());
    EXPECT_EQ(c.opens, files->opens);
    char buffer[4];
    // After a failed opening every transfer returns 0 with SDERR_IO.
    EXPECT_EQ(0, dev.GetBlock(buffer, 4));
    EXPECT_EQ(SDERR_IO, dev.GetStatus());
    EXPECT_EQ(0, dev.PutBlock(buffer, 4));
    EXPECT_EQ(0, dev.GetString(buffer, 4));
    EXPECT_EQ(SDERR_IO, dev.GetStatus());
  }
  EXPECT_FALSE(FileExists(missing));
}

// The caller's block may be read-only (a literal) or read by others meanwhile: it is never
// scrambled in place.
TEST_F(SerdevFile, EncodingLeavesTheCallersDataAlone) {
  std::string path = m_dir.Path("enc.bin");
  const std::string big = Pattern(20000);
  {
    KorFileSerDev dev(Mutable(path), SDMODE_CREATE);
    dev.SetEncoding(1);
    static const char kText[] = "read-only text";
    // 16 is the 14 characters of the literal plus CR LF.
    EXPECT_EQ(16, dev.PutString(const_cast<char*>(kText)));
    std::string block = big;
    EXPECT_EQ(20000, dev.PutBlock(Mutable(block), 20000));
    EXPECT_EQ(big, block);
  }
  // The file holds the scrambled bytes of both writes in order, while the caller's copies stay
  // plain.
  EXPECT_EQ(Scrambled("read-only text\r\n" + big), ReadFile(path));
}

// A write of 0 bytes must not reach the platform: the Windows call cuts the file there.
TEST_F(SerdevFile, ZeroByteWriteLeavesTheFile) {
  std::string path = Make("abcdef");
  {
    ScopedFileFaults files;
    KorFileSerDev dev(Mutable(path), SDMODE_APPEND);
    dev.SeekWrite(2);
    char x[] = "x";
    EXPECT_EQ(0, dev.PutBlock(x, 0));
    EXPECT_EQ(SDERR_OK, dev.GetStatus());
    // A count of 0 returns 0 with SDERR_OK, and the probe counts no platform write.
    EXPECT_EQ(0, files->writes);
  }
  EXPECT_EQ("abcdef", ReadFile(path));
}

TEST_F(SerdevFile, LengthNotFoundAtOpening) {
  std::string path = Make("abcdef");
  ScopedFileFaults files;
  files->failSeekEnd = true;
  for (SDMODE mode : {SDMODE_READ, SDMODE_APPEND}) {
    files->closes = 0;
    KorFileSerDev dev(Mutable(path), mode);
    EXPECT_EQ(SDERR_IO, dev.GetStatus());
    // For both modes the status is SDERR_IO, the file is closed once, and the defined size is 0.
    EXPECT_EQ(1, files->closes) << "the file is not kept open";
    EXPECT_EQ(0, dev.GetMaxDefinedSerDev());
    char x[] = "XY";
    EXPECT_EQ(0, dev.PutBlock(x, 2)) << "nothing may be written over the file from offset 0";
  }
  EXPECT_EQ("abcdef", ReadFile(path));
}

TEST_F(SerdevFile, FailedSeekMovesNothing) {
  std::string path = Make("ab\r\ncdef");
  ScopedFileFaults files;
  KorFileSerDev dev(Mutable(path), SDMODE_APPEND);
  // Set after the opening, so the device opens normally and the four transfers below all return 0.
  files->failSeeksAfter = 0;
  char buffer[8] = "#######";
  const long results[] = {dev.PutBlock(buffer, 2), dev.GetBlock(buffer, 2), dev.PutString(buffer),
                          dev.GetString(buffer, 8)};
  for (long r : results) EXPECT_EQ(0, r);
  EXPECT_EQ(SDERR_IO, dev.GetStatus());
  EXPECT_EQ(0, dev.TellRead());
  // The write position is still the appended file's end, 8, and no platform write took place.
  EXPECT_EQ(8, dev.TellWrite());
  EXPECT_EQ(8, dev.GetMaxDefinedSerDev());
  EXPECT_EQ(0, files->writes);
  EXPECT_EQ("ab\r\ncdef", ReadFile(path));
}

TEST_F(SerdevFile, ShortWrites) {
  struct Case {
    const char* name;
    bool isString;
    int shortenWrite;  // the platform write that stores one byte less
    long result;
    std::string file;
  } cases[] = {
      {"block", false, 1, 4, "abcd"},
      {"record text", true, 1, 4, "abcd"},  // no record end after a short text
      {"record end", true, 2, 6, "abcde\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = m_dir.Path(std::string(c.name) + ".bin");
    {
      ScopedFileFaults files;
      KorFileSerDev dev(Mutable(path), SDMODE_CREATE);
      files->shortenWrite = c.shortenWrite;
      std::string data = "abcde";
      EXPECT_EQ(c.result,
                c.isString ? dev.PutString(Mutable(data)) : dev.PutBlock(Mutable(data), 5));
      EXPECT_EQ(SDERR_IO, dev.GetStatus());
      EXPECT_EQ(c.result, dev.TellWrite());
      EXPECT_EQ(c.result, dev.GetMaxDefinedSerDev());
      // A block needs one platform write; a record needs two, text then CR LF, unless the text
      // write falls short, after which the record end is not written.
      EXPECT_EQ(c.isString && c.shortenWrite == 1 ? 1 : c.isString ? 2 : 1, files->writes);
    }
    EXPECT_EQ(c.file, ReadFile(path));
  }
}

// A read inside the defined data that comes up short is a store failure, not the end.
TEST_F(SerdevFile, ShortAndFailedReads) {
  std::string path = Make("abcdefgh\r\n");
  ScopedFileFaults files;
  KorFileSerDev dev(Mutable(path), SDMODE_READ);
  files->readLimit = 3;
  char buffer[16];
  // With reads capped at 3 bytes, a 6-byte read inside the 10 defined bytes returns 3 with
  // SDERR_IO, not SDERR_EOF, and the read position moves by 3.
  EXPECT_EQ(3, dev.GetBlock(buffer, 6));
  EXPECT_EQ(SDERR_IO, dev.GetStatus());
  EXPECT_EQ(3, dev.TellRead());
  files->readLimit = -1;
  files->failRead = true;
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(0, dev.GetString(buffer, 16));
  EXPECT_EQ(SDERR_IO, dev.GetStatus());
  // The failed record read leaves an empty string in the buffer and the read position at 3.
  EXPECT_EQ('\0', buffer[0]);
  EXPECT_EQ(3, dev.TellRead());
}

// The file is closed once, by the last of the devices sharing it, whatever the order.
TEST_F(SerdevFile, SharedFileIsClosedOnce) {
  std::string path = Make("abc");
  ScopedFileFaults files;
  {
    KorFileSerDev first(Mutable(path), SDMODE_APPEND);
    KorFileSerDev* copy = new KorFileSerDev(first);
    std::string other = Make("xyz", "other.bin");
    KorFileSerDev second(Mutable(other), SDMODE_READ);
    KorFileSerDev assigned(second);
    // After this line, first, copy and assigned share data.bin, and second alone holds other.bin.
    assigned = first;  // leaves `second`'s file to `second`
    EXPECT_EQ(0, files->closes);
    // Neither self-assignment closes the file.
    second = second;
    assigned = assigned;
    EXPECT_EQ(0, files->closes);
    { KorFileSerDev gone(second); }
    EXPECT_EQ(0, files->closes);
    second = *copy;  // `second` was the last user of other.bin
    EXPECT_EQ(1, files->closes);
    delete copy;
    char x[] = "d";
    // assigned writes at the end of data.bin, 3, so the file becomes "abcd" with no further close.
    EXPECT_EQ(1, assigned.PutBlock(x, 1));
    EXPECT_EQ(1, files->closes);
  }
  // Leaving the scope closes data.bin, the second close in all.
  EXPECT_EQ(2, files->closes);
  EXPECT_EQ("abcd", ReadFile(path));
}

}  // namespace
