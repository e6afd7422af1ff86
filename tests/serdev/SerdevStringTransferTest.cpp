// SerdevStringTransferTest.cpp - KorString records through every device and both settings
// of encoding: the exact stream bytes, round trips, the short record's modulo, and reads
// that fall short.
#include <korutil/KorString.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "SerdevSupport.h"
#include "support/HeapProbe.h"

using namespace serdevtest;

namespace {

// Each test runs once per pairing of a device kind with an encoding setting of 0 or 1, and it gets
// its own TempDir, so file-backed devices start from a fresh store.
class SerdevStringTransfer : public ::testing::TestWithParam<std::tuple<Kind, int>> {
protected:
  Kind kind() const { return std::get<0>(GetParam()); }
  int encoding() const { return std::get<1>(GetParam()); }

  // The plain bytes of the device's whole stream, read with encoding off and unscrambled here.
  static std::string Stream(KorSerDev* dev, int encoding) {
    // The read position is saved first and put back afterwards, so a test can inspect the stream
    // and then go on reading from where it was.
    const long rp = dev->TellRead();
    const long n = dev->GetMaxDefinedSerDev();
    // The '#' filler means any byte that GetBlock does not deliver shows up as '#' in the
    // comparison, not as NUL.
    std::string bytes(static_cast<std::size_t>(n), '#');
    dev->SetEncoding(0);
    dev->SeekRead(0);
    dev->GetBlock(Mutable(bytes), n);
    dev->SetEncoding(encoding);
    dev->SeekRead(rp);
    // Scrambled XORs each byte with the key entry for its position, and XOR undoes itself, so
    // scrambling the stored bytes from position 0 gives back the plain bytes.
    return encoding ? Scrambled(bytes) : bytes;
  }
  TempDir m_dir;
};

TEST_P(SerdevStringTransfer, RecordsHaveTheirExactForm) {
  DeviceUnderTest dev(kind(), m_dir);
  dev->SetEncoding(encoding());
  KorString abc("abc"), none;
  EXPECT_EQ(1, abc.PutText(dev.get()));
  EXPECT_EQ(1, none.PutText(dev.get()));
  EXPECT_EQ(1, abc.PutShortText(dev.get()));
  EXPECT_EQ(1, none.PutShortText(dev.get()));
  EXPECT_EQ(1, abc.WriteText(dev.get()));
  EXPECT_EQ(1, none.WriteText(dev.get()));
  // The expected 19 bytes are: the long record (4-byte little-endian length 3 plus "abc", 7
  // bytes), the empty long record (4 zero bytes, total 11), the short record (length byte 3 plus
  // "abc", 15), the empty short record (one zero byte, 16), and the raw "abc" (19). The empty
  // WriteText adds nothing.
  EXPECT_EQ(std::string("\x03\0\0\0abc"
                        "\0\0\0\0"
                        "\x03"
                        "abc"
                        "\0"
                        "abc",
                        19),
            Stream(dev.get(), encoding()));
  EXPECT_EQ(SDERR_OK, dev->GetStatus());

  // Every target already holds text, so each check shows that a read replaces the old contents
  // rather than appending to them.
  KorString a("previous text that is long"), b("x"), c("y"), d("z"), e("w");
  EXPECT_EQ(1, a.SetTextFromSerDev(dev.get()));
  EXPECT_EQ(1, b.SetTextFromSerDev(dev.get()));
  EXPECT_EQ(1, c.SetShortTextFromSerDev(dev.get()));
  EXPECT_EQ(1, d.SetShortTextFromSerDev(dev.get()));
  // The raw reader is given the count 3 because the raw record carries no length of its own;
  // afterwards the read position sits at the end, 19.
  EXPECT_EQ(1, e.SetText(dev.get(), 3));
  EXPECT_STREQ("abc", a.GetStringPointer());
  EXPECT_EQ(0u, b.GetAllocLen()) << "length 0 leaves no block";
  EXPECT_STREQ("abc", c.GetStringPointer());
  EXPECT_EQ(0u, d.GetAllocLen());
  EXPECT_STREQ("abc", e.GetStringPointer());
  EXPECT_EQ(19, dev->TellRead());
  // A count of 0 consumes nothing, so the position stays at 19 and the string is left with no
  // block.
  EXPECT_EQ(1, e.SetText(dev.get(), 0));
  EXPECT_EQ(0u, e.GetAllocLen());
  EXPECT_EQ(19, dev->TellRead());
}

// A short record holds the length modulo 256 and that many leading characters.
TEST_P(SerdevStringTransfer, ShortRecordKeepsTheLengthModulo256) {
  DeviceUnderTest dev(kind(), m_dir);
  dev->SetEncoding(encoding());
  // 300 mod 256 = 44, so the first record is 0x2C followed by 44 characters. 256 mod 256 = 0, so
  // the second record is a single zero byte with no text.
  const std::string long300 = Pattern(300, 3), exactly256(256, 'q');
  KorString s300(long300.c_str()), s256(exactly256.c_str()), after("after");
  EXPECT_EQ(1, s300.PutShortText(dev.get()));
  EXPECT_EQ(1, s256.PutShortText(dev.get()));
  EXPECT_EQ(1, after.PutShortText(dev.get()));
  const std::string stream = Stream(dev.get(), encoding());
  // The sizes add up as 1 + 44 for the 300-character text, 1 for the 256-character one, and 1 + 5
  // for "after", 52 in all.
  ASSERT_EQ(1u + 44 + 1 + 1 + 5, stream.size());
  EXPECT_EQ('\x2C', stream[0]);
  EXPECT_EQ(long300.substr(0, 44), stream.substr(1, 44));

  KorString r1, r2, r3;
  // Reading starts at position 0 because Stream restored the read position it found.
  r1.SetShortTextFromSerDev(dev.get());
  r2.SetShortTextFromSerDev(dev.get());
  r3.SetShortTextFromSerDev(dev.get());
  EXPECT_EQ(long300.substr(0, 44), r1.GetStringPointer());
  EXPECT_EQ(0u, r2.GetAllocLen());
  EXPECT_STREQ("after", r3.GetStringPointer());
}

TEST_P(SerdevStringTransfer, LongTextsRoundTrip) {
  DeviceUnderTest dev(kind(), m_dir);
  dev->SetEncoding(encoding());
  // 5000 characters is far past the 255 that a short record can hold. Pattern contains no NUL, so
  // comparing through GetStringPointer covers the whole text.
  const std::string text = Pattern(5000, 9);
  KorString s(text.c_str());
  EXPECT_EQ(1, s.PutText(dev.get()));
  KorString back;
  EXPECT_EQ(1, back.SetTextFromSerDev(dev.get()));
  EXPECT_EQ(text, back.GetStringPointer());
}

// Reads that fall short: the string holds what arrived, never stale bytes of its old block,
// and the device's status tells the caller.
TEST_P(SerdevStringTransfer, ShortReadsKeepOnlyWhatArrived) {
  // The stream is stored through the device with the test's encoding. text is the string expected
  // after the read, and status is the device status expected after it.
  struct Case {
    const char* name;
    std::string stream;
    int form;  // 0 long record, 1 short record, 2 raw text of 10 bytes
    const char* text;
    SDERROR status;
  } cases[] = {
      {"prefix cut", std::string("\x05\0", 2), 0, "", SDERR_EOF},
      {"text cut", std::string("\x0A\0\0\0abc", 7), 0, "abc", SDERR_EOF},
      {"hostile length",
       std::string("\xF0\xFF\xFF\x7F"
                   "abc",
                   7),
       0, "abc", SDERR_EOF},
      {"length past the end", std::string("\x08\0\0\0", 4), 0, "", SDERR_EOF},
      {"negative length", std::string("\xFF\xFF\xFF\xFFxyz", 7), 0, "", SDERR_OK},
      {"short length missing", std::string(), 1, "", SDERR_EOF},
      {"short text cut",
       std::string("\x09"
                   "ab",
                   3),
       1, "ab", SDERR_EOF},
      {"raw text cut", std::string("abcd"), 2, "abcd", SDERR_EOF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case index gives each case its own store name ("s0", "s1", and so on), so file devices
    // never reopen an earlier case's file.
    DeviceUnderTest dev(kind(), m_dir, std::string("s") + std::to_string(&c - cases));
    // The empty case skips Fill, so the short reader meets a device with nothing written.
    if (!c.stream.empty()) dev.Fill(c.stream, encoding());
    dev->SetEncoding(encoding());
    // The old text is longer than any expected result, so a stale tail of the old block would show
    // up in the string comparison.
    KorString s("an old text that fills a long block of its own");
    const int result = c.form == 0   ? s.SetTextFromSerDev(dev.get())
                       : c.form == 1 ? s.SetShortTextFromSerDev(dev.get())
                                     : s.SetText(dev.get(), 10);
    // Every reader still returns 1 on a short read; the shortfall is reported only through the
    // device status.
    EXPECT_EQ(1, result);
    EXPECT_STREQ(c.text, s.GetStringPointer());
    EXPECT_EQ(c.status, dev->GetStatus());
  }
}

// The suite covers every kind with both encodings. The name generator gives names such as
// "MemPlain" or "BufferedEncoded".
INSTANTIATE_TEST_SUITE_P(All, SerdevStringTransfer,
                         ::testing::Combine(::testing::ValuesIn(kAllKinds),
                                            ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<Kind, int>>& info) {
                           return std::string(KindName(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "Encoded" : "Plain");
                         });

// The writers report a device that took fewer text bytes than asked.
TEST(SerdevStringTransferEdges, FullDeviceMakesTheWritersFail) {
  char block[6];
  KorString abc("abc");
  {
    // With 6 bytes, the 4-byte prefix fits but the record needs 7.
    KorMemSerDev dev(block, 6, 0);  // room for the prefix, not the text
    EXPECT_EQ(0, abc.PutText(&dev));
    EXPECT_EQ(SDERR_FULL, dev.GetStatus());
  }
  {
    // With 3 bytes, the length byte and only 2 of the 3 text bytes fit.
    KorMemSerDev dev(block, 3, 0);
    EXPECT_EQ(0, abc.PutShortText(&dev));
    EXPECT_EQ(SDERR_FULL, dev.GetStatus());
  }
  {
    // Only 2 of the 3 raw bytes fit. Just the return value is checked here.
    KorMemSerDev dev(block, 2, 0);
    EXPECT_EQ(0, abc.WriteText(&dev));
  }
  {
    // The same 6 bytes hold the 3 raw bytes with room to spare.
    KorMemSerDev dev(block, 6, 0);
    EXPECT_EQ(1, abc.WriteText(&dev));
  }
}

// A record that fills the device to its last byte is written whole and succeeds.
TEST(SerdevStringTransferEdges, RecordFillingTheDeviceExactlySucceeds) {
  char block[7];
  KorString abc("abc");
  {
    // The long record needs exactly 4 + 3 = 7 bytes. The second device is built over the same
    // block with 7 as its third argument, the form used below for a block that already holds its
    // stream.
    KorMemSerDev dev(block, 7, 0);
    EXPECT_EQ(1, abc.PutText(&dev));
    EXPECT_EQ(SDERR_OK, dev.GetStatus());
    KorMemSerDev back(block, 7, 7);
    KorString read;
    EXPECT_EQ(1, read.SetTextFromSerDev(&back));
    EXPECT_STREQ("abc", read.GetStringPointer());
  }
  {
    // A short record for "abc" needs 1 + 3 = 4 bytes.
    KorMemSerDev dev(block, 4, 0);
    EXPECT_EQ(1, abc.PutShortText(&dev));
    EXPECT_EQ(SDERR_OK, dev.GetStatus());
  }
  {
    KorMemSerDev dev(block, 3, 0);
    EXPECT_EQ(1, abc.WriteText(&dev));
    EXPECT_EQ(SDERR_OK, dev.GetStatus());
  }
}

// A length prefix from the stream is untrusted: a record that claims 2 GB reserves no more
// than the bytes the stream still holds.
TEST(SerdevStringTransferEdges, HostileLengthReservesOnlyWhatTheStreamHolds) {
  // The literal also carries a trailing NUL, but the device is told the block holds only 7 bytes:
  // a prefix claiming 0x7FFFFFF0 bytes, followed by "abc".
  char block[] =
      "\xF0\xFF\xFF\x7F"
      "abc";
  KorMemSerDev dev(block, 7, 7);
  KorString s;
  // The checks on heap.lastSize() bound the latest allocation the probe reports, so sizing the
  // string by the claimed length would fail them.
  HeapProbe heap;
  EXPECT_EQ(1, s.SetTextFromSerDev(&dev));
  EXPECT_LE(heap.lastSize().load(), 16u);
  EXPECT_STREQ("abc", s.GetStringPointer());
  EXPECT_EQ(SDERR_EOF, dev.GetStatus());
  EXPECT_EQ(7, dev.TellRead());

  // Seeking to 4 re-reads only "abc", this time through the raw reader with the largest positive
  // long count.
  dev.SeekRead(4);
  EXPECT_EQ(1, s.SetText(&dev, 0x7FFFFFFF));
  EXPECT_LE(heap.lastSize().load(), 16u);
  EXPECT_STREQ("abc", s.GetStringPointer());
  EXPECT_EQ(SDERR_EOF, dev.GetStatus());
}

TEST(SerdevStringTransferEdges, NullDeviceIsRefused) {
  KorString s("kept");
  // Each writer and reader returns 0 for a null device, and the string keeps its text through all
  // of them.
  EXPECT_EQ(0, s.PutText(nullptr));
  EXPECT_EQ(0, s.PutShortText(nullptr));
  EXPECT_EQ(0, s.WriteText(nullptr));
  EXPECT_EQ(0, s.SetTextFromSerDev(nullptr));
  EXPECT_EQ(0, s.SetShortTextFromSerDev(nullptr));
  EXPECT_EQ(0, s.SetText(static_cast<KorSerDev*>(nullptr), 3));
  EXPECT_STREQ("kept", s.GetStringPointer());
}

}  // namespace
