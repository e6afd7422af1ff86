// SerdevContractTest.cpp - what every serialization device shares, run over every device
// and both settings of encoding: positions, seeks, block and record transfers, the key
// positions of the scrambling, Append and copies sharing their store.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "SerdevSupport.h"

using namespace serdevtest;

namespace {

class SerdevEveryDevice : public ::testing::TestWithParam<std::tuple<Kind, int>> {
protected:
  Kind kind() const { return std::get<0>(GetParam()); }
  int encoding() const { return std::get<1>(GetParam()); }
  TempDir m_dir;
};

std::string ParamName(const ::testing::TestParamInfo<std::tuple<Kind, int>>& info) {
  return std::string(KindName(std::get<0>(info.param))) +
         (std::get<1>(info.param) ? "Encoded" : "Plain");
}

TEST_P(SerdevEveryDevice, FreshDeviceIsEmptyAndWritable) {
  DeviceUnderTest dev(kind(), m_dir);
  EXPECT_EQ(SDERR_OK, dev->GetStatus());
  EXPECT_EQ(0, dev->GetMaxDefinedSerDev());
  EXPECT_EQ(kind() == Kind::Mem ? 1 << 16 : -1, dev->GetMaxSerDev());
  EXPECT_EQ(0, dev->TellRead());
  EXPECT_EQ(0, dev->TellWrite());
  EXPECT_STREQ("\r\n", dev->GetDelimiterString());
  EXPECT_NE(KorSerDev::lpszDelimiterString, dev->GetDelimiterString());
  EXPECT_EQ(0, dev->SeekWrite(1));
  EXPECT_EQ(SDERR_SEEK, dev->GetStatus());
}

// Blocks written at positions that cross the 256-byte period of the key read back whole,
// and are stored as plain XOR key[255 - p % 256] when encoding is on.
TEST_P(SerdevEveryDevice, BlocksRoundTripAndAreStoredWithTheKeyOfTheirPosition) {
  DeviceUnderTest dev(kind(), m_dir);
  dev->SetEncoding(encoding());
  std::string head = Pattern(7, 1), body = Pattern(1000, 2);
  ASSERT_EQ(7, dev->PutBlock(Mutable(head), 7));
  ASSERT_EQ(1000, dev->PutBlock(Mutable(body), 1000));
  EXPECT_EQ(SDERR_OK, dev->GetStatus());
  EXPECT_EQ(1007, dev->GetMaxDefinedSerDev());
  EXPECT_EQ(1007, dev->TellWrite());
  EXPECT_EQ(Pattern(7, 1), head) << "the caller's block is left as it was";

  std::string back(1007, '#');
  EXPECT_EQ(1007, dev->GetBlock(Mutable(back), 1007));
  EXPECT_EQ(SDERR_OK, dev->GetStatus());
  EXPECT_EQ(head + body, back);

  // The stored form, read with encoding off, from an odd position.
  dev->SetEncoding(0);
  ASSERT_EQ(3, dev->SeekRead(3));
  std::string stored(1004, '#');
  EXPECT_EQ(1004, dev->GetBlock(Mutable(stored), 1004));
  const std::string plain = (head + body).substr(3);
  EXPECT_EQ(encoding() ? Scrambled(plain, 3) : plain, stored);
}

TEST_P(SerdevEveryDevice, SeeksStayInsideTheDefinedData) {
  DeviceUnderTest dev(kind(), m_dir);
  dev.Fill(Pattern(10), encoding());
  struct Case {
    long offset;
    long position;  // after the call
    SDERROR status;
  } cases[] = {{10, 10, SDERR_OK}, {11, 10, SDERR_SEEK}, {-1, 10, SDERR_SEEK},
               {0, 0, SDERR_OK},   {4, 4, SDERR_OK},     {1L << 20, 4, SDERR_SEEK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(c.position, dev->SeekRead(c.offset));
    EXPECT_EQ(c.status, dev->GetStatus());
    EXPECT_EQ(c.position, dev->TellRead());
    EXPECT_EQ(c.position, dev->SeekWrite(c.offset));
    EXPECT_EQ(c.status, dev->GetStatus());
    EXPECT_EQ(c.position, dev->TellWrite());
  }
}

TEST_P(SerdevEveryDevice, OverwritingInsideTheDataKeepsTheDefinedSize) {
  DeviceUnderTest dev(kind(), m_dir);
  dev.Fill("abcdefghij", encoding());
  ASSERT_EQ(0, dev->SeekWrite(0));
  char xy[] = "XY";
  EXPECT_EQ(2, dev->PutBlock(xy, 2));
  EXPECT_EQ(10, dev->GetMaxDefinedSerDev());
  std::string back(10, '#');
  EXPECT_EQ(10, dev->GetBlock(Mutable(back), 10));
  EXPECT_EQ("XYcdefghij", back);
}

TEST_P(SerdevEveryDevice, ReadsStopAtTheEndOfTheData) {
  DeviceUnderTest dev(kind(), m_dir);
  dev.Fill("abcdefgh", encoding());
  ASSERT_EQ(4, dev->SeekRead(4));
  char buffer[10];
  EXPECT_EQ(4, dev->GetBlock(buffer, 10));
  EXPECT_EQ(SDERR_EOF, dev->GetStatus());
  EXPECT_EQ(0, std::memcmp(buffer, "efgh", 4));
  EXPECT_EQ(0, dev->GetBlock(buffer, 10));
  EXPECT_EQ(SDERR_EOF, dev->GetStatus());
  EXPECT_EQ(8, dev->TellRead());
}

TEST_P(SerdevEveryDevice, RefusesNegativeCountsAndMissingBuffers) {
  DeviceUnderTest dev(kind(), m_dir);
  dev.Fill("abcdefgh", encoding());
  char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
  const long results[] = {dev->PutBlock(buffer, -1), dev->GetBlock(buffer, -5),
                          dev->PutBlock(nullptr, 3), dev->GetBlock(nullptr, 3),
                          dev->GetString(buffer, 0), dev->GetString(nullptr, 8)};
  for (long r : results) EXPECT_EQ(0, r);
  EXPECT_EQ(SDERR_IO, dev->GetStatus());
  EXPECT_EQ(0, dev->TellRead());
  EXPECT_EQ(8, dev->TellWrite());
  EXPECT_EQ(8, dev->GetMaxDefinedSerDev());
  EXPECT_EQ('#', buffer[0]);
}

// Record results differ by family: the file device counts CR and LF, the memory devices
// count the CR only.
TEST_P(SerdevEveryDevice, TextRecordsRoundTrip) {
  DeviceUnderTest dev(kind(), m_dir);
  dev->SetEncoding(encoding());
  const char* texts[] = {"", "abc", "lone\rCR", "lone\nLF", "trailing CR\r"};
  long written = 0;
  for (const char* t : texts) {
    std::string text = t;
    const long len = static_cast<long>(text.size());
    EXPECT_EQ(len + 2, dev->PutString(Mutable(text)));
    EXPECT_EQ(SDERR_OK, dev->GetStatus());
    written += len + 2;
  }
  EXPECT_EQ(written, dev->GetMaxDefinedSerDev());
  EXPECT_EQ(written, dev->TellWrite());

  for (const char* t : texts) {
    SCOPED_TRACE(t);
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    const long len = static_cast<long>(std::strlen(t));
    EXPECT_EQ(InMemory(kind()) ? len + 1 : len + 2, dev->GetString(buffer, sizeof buffer));
    EXPECT_EQ(SDERR_OK, dev->GetStatus());
    EXPECT_STREQ(t, buffer);
  }
  EXPECT_EQ(written, dev->TellRead());
  char end[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(0, dev->GetString(end, 4));
  EXPECT_EQ(SDERR_EOF, dev->GetStatus());
  EXPECT_EQ(InMemory(kind()) ? '#' : '\0', end[0])
      << "only the file device writes a NUL at the end";
}

TEST_P(SerdevEveryDevice, EmptyRecordIsExactlyCrLf) {
  DeviceUnderTest dev(kind(), m_dir);
  dev->SetEncoding(encoding());
  char empty[] = "";
  EXPECT_EQ(2, dev->PutString(empty));
  EXPECT_EQ(2, dev->PutString(nullptr)) << "a null text is the empty text";
  dev->SetEncoding(0);
  char stored[4];
  EXPECT_EQ(4, dev->GetBlock(stored, 4));
  const std::string plain = "\r\n\r\n";
  EXPECT_EQ(encoding() ? Scrambled(plain) : plain, std::string(stored, 4));
}

// Copies share the store with positions and status of their own; the store lives until the
// last of them is gone.
TEST_P(SerdevEveryDevice, CopiesShareTheStore) {
  DeviceUnderTest dev(kind(), m_dir);
  dev.Fill("hello world", encoding());
  std::unique_ptr<KorSerDev> copy = dev.Copy();
  EXPECT_EQ(11, copy->GetMaxDefinedSerDev());
  EXPECT_EQ(11, copy->TellWrite());
  ASSERT_EQ(0, copy->SeekWrite(0));
  char he[] = "HE";
  ASSERT_EQ(2, copy->PutBlock(he, 2));
  EXPECT_EQ(11, dev->TellWrite()) << "positions are the device's own";

  std::string back(11, '#');
  ASSERT_EQ(11, dev->GetBlock(Mutable(back), 11));
  EXPECT_EQ("HEllo world", back);

  // The source goes first; the copy still reaches the store.
  dev.Destroy();
  ASSERT_EQ(0, copy->SeekRead(0));
  back.assign(11, '#');
  EXPECT_EQ(11, copy->GetBlock(Mutable(back), 11));
  EXPECT_EQ("HEllo world", back);
}

INSTANTIATE_TEST_SUITE_P(All, SerdevEveryDevice,
                         ::testing::Combine(::testing::ValuesIn(kAllKinds),
                                            ::testing::Values(0, 1)),
                         ParamName);

// ---- Append ---------------------------------------------------------------------------

// Forwards to another device and records the counts of the block transfers.
class Recorder : public KorSerDev {
public:
  explicit Recorder(KorSerDev* inner) : m_inner(inner) {}
  SDERROR GetStatus() override { return m_inner->GetStatus(); }
  long PutBlock(char* block, long count) override {
    puts.push_back(count);
    return m_inner->PutBlock(block, count);
  }
  long GetBlock(char* block, long count) override {
    long n = m_inner->GetBlock(block, count);
    gets.push_back(n);
    return n;
  }
  long PutString(char* text) override { return m_inner->PutString(text); }
  long GetString(char* buffer, long size) override { return m_inner->GetString(buffer, size); }
  std::vector<long> puts, gets;

private:
  KorSerDev* m_inner;
};

class SerdevAppend : public ::testing::TestWithParam<std::tuple<Kind, Kind>> {
protected:
  TempDir m_dir;
};

// Every pair of devices, with the source encoded and the destination plain: each device
// applies its own encoding at its own positions.
TEST_P(SerdevAppend, CopiesTheRestInChunksOf2048) {
  struct Case {
    long skip, size;
    std::vector<long> chunks;
  } cases[] = {{0, 100, {100}}, {3, 4099, {2048, 2048, 0}}, {0, 5000, {2048, 2048, 904}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    DeviceUnderTest source(std::get<0>(GetParam()), m_dir, "source" + std::to_string(n));
    DeviceUnderTest target(std::get<1>(GetParam()), m_dir, "target" + std::to_string(n++));
    const std::string data = Pattern(static_cast<std::size_t>(c.size));
    source.Fill(data, 1);
    source->SeekRead(c.skip);
    Recorder from(source.get()), to(target.get());
    EXPECT_EQ(c.size - c.skip, to.Append(&from));
    EXPECT_EQ(c.chunks, from.gets);
    EXPECT_EQ(c.chunks, to.puts);
    EXPECT_EQ(SDERR_EOF, source->GetStatus());
    std::string back(static_cast<std::size_t>(c.size), '#');
    EXPECT_EQ(c.size - c.skip, target->GetBlock(Mutable(back), c.size));
    EXPECT_EQ(data.substr(static_cast<std::size_t>(c.skip)),
              back.substr(0, static_cast<std::size_t>(c.size - c.skip)));
  }
}

INSTANTIATE_TEST_SUITE_P(All, SerdevAppend,
                         ::testing::Combine(::testing::ValuesIn(kAllKinds),
                                            ::testing::ValuesIn(kAllKinds)),
                         [](const ::testing::TestParamInfo<std::tuple<Kind, Kind>>& info) {
                           return std::string(KindName(std::get<0>(info.param))) + "To" +
                                  KindName(std::get<1>(info.param));
                         });

TEST(SerdevAppendEdges, SourceNotOkCopiesNothing) {
  char a[16] = "abcdef", b[16];
  KorMemSerDev source(a, sizeof a, 6), target(b, sizeof b, 0);
  char buffer[8];
  source.GetBlock(buffer, 8);  // reaches the end: SDERR_EOF
  ASSERT_EQ(SDERR_EOF, source.GetStatus());
  EXPECT_EQ(0, target.Append(&source));
  EXPECT_EQ(0, target.GetMaxDefinedSerDev());
  EXPECT_EQ(0, target.Append(nullptr));
}

TEST(SerdevAppendEdges, FullDestinationIsFedUntilTheSourceEnds) {
  std::vector<char> a(5000, 'a'), b(3000);
  KorMemSerDev source(a.data(), 5000, 5000), target(b.data(), 3000, 0);
  EXPECT_EQ(2048, target.Append(&source)) << "the second chunk fills the block: result 0";
  EXPECT_EQ(SDERR_FULL, target.GetStatus());
  EXPECT_EQ(SDERR_EOF, source.GetStatus());
  EXPECT_EQ(5000, source.TellRead());
}

TEST(SerdevAppendEdges, AppendingToItselfCopiesTheDataOnce) {
  KorHandleSerDev dev;
  std::string data = Pattern(3000);
  dev.PutBlock(Mutable(data), 3000);
  EXPECT_EQ(3000, dev.Append(&dev));
  EXPECT_EQ(6000, dev.GetMaxDefinedSerDev());
  std::string back(6000, '#');
  dev.SeekRead(0);
  dev.GetBlock(Mutable(back), 6000);
  EXPECT_EQ(data + data, back);
}

// ---- The key ----------------------------------------------------------------------------

TEST(SerdevKey, HasNoZeroByte) {
  for (int i = 0; i < 256; ++i) EXPECT_NE(0, g_korSerDevKey[i]) << i;
}

TEST(SerdevKey, PositionsUseTheComplementOfTheirLowByte) {
  struct Case {
    uint32_t position;
    int entry;
  } cases[] = {{0, 255}, {1, 254}, {255, 0}, {256, 255}, {511, 0}, {0x12345, 0xBA}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(g_korSerDevKey[c.entry], KorSerDevKeyAt(c.position));
    char byte = 0x5A;
    KorSerDevScramble(&byte, 1, c.position);
    EXPECT_EQ(static_cast<char>(0x5A ^ g_korSerDevKey[c.entry]), byte);
  }
}

// The block operations agree with the per-byte rule for every length through one key
// period and a byte, and around the lengths where the kernels change (a few vector widths,
// the wide kernels from 512 bytes, the aligned head of long copies), with the source and the
// target at every offset within a cache line's vector boundaries; they write nothing
// outside their range, and applied twice give the data back.
TEST(SerdevKey, BlockScramblingMatchesThePerByteRule) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 257; ++n) lengths.push_back(n);
  for (std::size_t n : {287u, 288u, 289u, 300u, 511u, 512u, 513u, 543u, 544u, 600u, 1100u})
    lengths.push_back(n);
  const std::string data = Pattern(1100);
  struct Offsets {
    std::size_t source, target;
  } offsets[] = {{0, 0}, {3, 1}, {1, 31}, {17, 33}, {32, 63}};
  // A buffer aligned to 64 bytes, so that the offsets above are offsets from a line.
  std::vector<char> space(2 * 1100 + 6 * 64);
  char* const base = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(space.data()) + 63) &
                                             ~static_cast<std::uintptr_t>(63));
  char* const source = base;
  char* const target = base + 1100 + 2 * 64;
  for (uint32_t start : {0u, 1u, 200u, 255u, 256u, 70000u})
    for (const Offsets& o : offsets)
      for (std::size_t length : lengths) {
        SCOPED_TRACE(std::to_string(start) + "+" + std::to_string(length) + " at " +
                     std::to_string(o.source) + "/" + std::to_string(o.target));
        const std::string plain = data.substr(0, length);
        const std::string expected = Scrambled(plain, start);
        // In place, between guard bytes.
        std::memset(source, '#', 1100 + 2 * 64);
        std::memcpy(source + o.source + 1, plain.data(), length);
        KorSerDevScramble(source + o.source + 1, length, start);
        EXPECT_EQ("#" + expected + "#", std::string(source + o.source, length + 2));
        // Copied into another buffer: back to plain.
        std::memset(target, '#', 1100 + 2 * 64);
        KorSerDevScrambleCopy(target + o.target + 1, source + o.source + 1, length, start);
        EXPECT_EQ("#" + plain + "#", std::string(target + o.target, length + 2));
        // Copied onto itself.
        KorSerDevScrambleCopy(target + o.target + 1, target + o.target + 1, length, start);
        EXPECT_EQ("#" + expected + "#", std::string(target + o.target, length + 2));
        // Through the devices' one copy path, which picks the same kernels.
        std::memset(source, '#', 1100 + 2 * 64);
        KorSerDevCopy(source + o.source + 1, target + o.target + 1, length, start, 1);
        EXPECT_EQ("#" + plain + "#", std::string(source + o.source, length + 2));
      }
}

// KorSerDevCopy between overlapping ranges of one buffer, in either direction and by any
// distance, moves the bytes as if through a separate buffer, scrambled or not.
TEST(SerdevKey, CopyBetweenOverlappingRangesActsThroughABuffer) {
  const std::string original = Pattern(1200);
  for (int encoding : {0, 1})
    for (std::size_t length : {1u, 7u, 16u, 33u, 300u, 700u})
      for (int shift = -40; shift <= 40; ++shift) {
        SCOPED_TRACE(std::to_string(encoding) + " " + std::to_string(length) + " " +
                     std::to_string(shift));
        std::string buffer = original;
        const std::size_t from = 300, to = static_cast<std::size_t>(300 + shift);
        const std::string moved = original.substr(from, length);
        KorSerDevCopy(Mutable(buffer) + to, buffer.data() + from, length, 77, encoding);
        std::string expected = original;
        expected.replace(to, length, encoding ? Scrambled(moved, 77) : moved);
        EXPECT_EQ(expected, buffer);
      }
}

}  // namespace
