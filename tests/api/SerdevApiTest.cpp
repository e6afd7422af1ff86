// SerdevApiTest.cpp - the serialization devices and string transfer through the shipped
// library: exported classes, their static delimiters, and a catalogue-sized stream written
// with encoding on to a buffered file and read back through the file device.
#include <korutil/KorSerDev.h>
#include <korutil/KorString.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(SerdevApi, DelimitersAreExported) {
  EXPECT_EQ('\r', KorSerDev::cDelimiter1);
  EXPECT_EQ('\n', KorSerDev::cDelimiter2);
  EXPECT_STREQ("\r\n", KorSerDev::lpszDelimiterString);
  KorHandleSerDev dev;
  EXPECT_STREQ("\r\n", dev.GetDelimiterString());
}

TEST(SerdevApi, EncodedStreamThroughFiles) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korserdev-api-" + std::to_string(std::rand()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "catalogue.bin").string();

  std::vector<char> image(10000);
  // The char cast wraps i*7+1 modulo 256. Because 7 is odd, each 256 consecutive bytes take every
  // value once, including CR (13) at i=148 and LF (10) at i=111.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 1);
  {
    KorBufferedFileSerDev out(&path[0], SDMODE_CREATE);
    ASSERT_EQ(SDERR_OK, out.GetStatus());
    // Encoding is switched on before the first write, so the name's header is stored scrambled
    // too.
    out.SetEncoding(1);
    KorString name("catalogue");
    EXPECT_EQ(1, name.PutText(&out));
    EXPECT_EQ(10000, out.PutBlock(image.data(), 10000));
    char record[] = "end";
    // The record is "end" plus the two delimiter bytes: 5 in all.
    EXPECT_EQ(5, out.PutString(record));
  }
  {
    // The buffered device was destroyed when its block ended, and this read needs every byte
    // written, so the data reach the file by then.
    KorFileSerDev in(&path[0], SDMODE_READ);
    ASSERT_EQ(SDERR_OK, in.GetStatus());
    // 4 + 9 is the name, then the 10000-byte block and the 5-byte record: 10018 bytes. The size is
    // the same with encoding off.
    EXPECT_EQ(4 + 9 + 10000 + 5, in.GetMaxDefinedSerDev());
    // The reader must switch encoding on before the first read, matching the writer, or every byte
    // comes back scrambled.
    in.SetEncoding(1);
    KorString name;
    EXPECT_EQ(1, name.SetTextFromSerDev(&in));
    EXPECT_STREQ("catalogue", name.GetStringPointer());
    std::vector<char> back(10000);
    EXPECT_EQ(10000, in.GetBlock(back.data(), 10000));
    EXPECT_EQ(image, back);
    char record[8];
    // All 5 stored bytes are consumed, but only "end" lands in the buffer, without its delimiters.
    EXPECT_EQ(5, in.GetString(record, sizeof record));
    EXPECT_STREQ("end", record);
  }
  // The error_code overload keeps a failed cleanup from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
