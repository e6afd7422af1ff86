// SerdevRecordTest.cpp - the text-record readers with small buffers: the in-memory reader of
// the fixed-memory and global-memory devices and the file device's own, each over both
// settings of encoding, with stream data written through the device under test.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "SerdevSupport.h"

using namespace serdevtest;

namespace {

struct Read {
  long size;         // buffer size handed to GetString
  const char* text;  // expected text; null: the buffer is left untouched
  long result;
  SDERROR status;
  long position;  // read position afterwards
};

struct RecordCase {
  const char* name;
  std::string stream;
  std::vector<Read> reads;
};

// The readers must never write past the size they are given: the buffer has guard bytes.
void RunCase(Kind kind, int encoding, const RecordCase& c, const TempDir& dir) {
  SCOPED_TRACE(c.name);
  DeviceUnderTest dev(kind, dir);
  dev.Fill(c.stream, encoding);
  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    const Read& r = c.reads[i];
    SCOPED_TRACE("read " + std::to_string(i));
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(r.result, dev->GetString(buffer, r.size));
    EXPECT_EQ(r.status, dev->GetStatus());
    EXPECT_EQ(r.position, dev->TellRead());
    if (r.text)
      EXPECT_STREQ(r.text, buffer);
    else
      EXPECT_EQ('#', buffer[0]);
    for (std::size_t g = static_cast<std::size_t>(r.size); g < sizeof buffer; ++g)
      ASSERT_EQ('#', buffer[g]) << g;
  }
}

// The in-memory reader: a whole record of L text bytes gives L + 1 and needs L + 2 bytes,
// since its CR passes through the buffer.
const RecordCase kMemoryCases[] = {
    {"two records",
     std::string("ab\r\ncd"),
     {{4, "ab", 3, SDERR_OK, 4}, {4, "cd", 2, SDERR_EOF, 6}, {4, nullptr, 0, SDERR_EOF, 6}}},
    {"buffer of L + 1 cuts", std::string("ab\r\n"), {{3, "ab", 3, SDERR_TRUNCATED, 4}}},
    {"buffer of L + 2 fits", std::string("ab\r\n"), {{4, "ab", 3, SDERR_OK, 4}}},
    {"long record skipped",
     std::string("abcdef\r\nxy"),
     {{4, "abc", 7, SDERR_TRUNCATED, 8}, {4, "xy", 2, SDERR_EOF, 10}}},
    {"lone CR at the end stays", std::string("abc\r"), {{10, "abc\r", 4, SDERR_EOF, 4}}},
    {"lone CR and LF are text", std::string("a\rb\nc\r\nz"), {{16, "a\rb\nc", 6, SDERR_OK, 7}}},
    {"CR CR LF ends at the second CR", std::string("a\r\r\nz"), {{16, "a\r", 3, SDERR_OK, 4}}},
    {"one-byte buffer",
     std::string("\r\nx"),
     {{1, "", 1, SDERR_TRUNCATED, 2}, {1, "", 1, SDERR_TRUNCATED, 3}}},
    {"no record end, too long", std::string("abcdef"), {{4, "abc", 6, SDERR_TRUNCATED, 6}}},
    {"embedded NUL", std::string("a\0b\r\n", 5), {{8, "a", 4, SDERR_OK, 5}}},
};

// The file reader: a whole record gives L + 2 and needs only L + 1 bytes; the read is cut
// by the buffer, then completed or skipped byte by byte.
const RecordCase kFileCases[] = {
    {"CR in the last slot, LF after",
     std::string("ab\r\ncd"),
     {{3, "ab", 4, SDERR_OK, 4}, {3, "cd", 2, SDERR_EOF, 6}, {3, "", 0, SDERR_EOF, 6}}},
    {"record fits", std::string("ab\r\ncd"), {{4, "ab", 4, SDERR_OK, 4}}},
    {"long record skipped",
     std::string("abcdef\r\nxy"),
     {{4, "abc", 8, SDERR_TRUNCATED, 8}, {4, "xy", 2, SDERR_EOF, 10}}},
    {"lone CR at the end", std::string("abc\r"), {{10, "abc\r", 4, SDERR_EOF, 4}}},
    {"lone CR fills the buffer at the end",
     std::string("abc\r"),
     {{4, "abc", 4, SDERR_TRUNCATED, 4}}},
    {"CR in the last slot, other byte after",
     std::string("abc\rX\r\nz"),
     {{4, "abc", 7, SDERR_TRUNCATED, 7}, {4, "z", 1, SDERR_EOF, 8}}},
    {"CR in the last slot, CR LF after",
     std::string("abc\r\r\nz"),
     {{4, "abc", 6, SDERR_TRUNCATED, 6}, {4, "z", 1, SDERR_EOF, 7}}},
    {"skip ends at CR CR LF", std::string("abcd\r\r\nz"), {{4, "abc", 7, SDERR_TRUNCATED, 7}}},
    {"skip runs to the end", std::string("abcdefgh"), {{4, "abc", 8, SDERR_TRUNCATED, 8}}},
    {"lone CR and LF are text", std::string("a\rb\nc\r\nz"), {{16, "a\rb\nc", 7, SDERR_OK, 7}}},
    {"one-byte buffer",
     std::string("\r\nx\r\n"),
     {{1, "", 2, SDERR_OK, 2}, {1, "", 3, SDERR_TRUNCATED, 5}}},
    {"record longer than a skip chunk",
     std::string("ab") + std::string(1500, 'x') + "\r\nend\r\n",
     {{3, "ab", 1504, SDERR_TRUNCATED, 1504}, {8, "end", 5, SDERR_OK, 1509}}},
    // The skip reads 512 bytes at a time from position 3: the CR ends one chunk, the LF
    // starts the next.
    {"CR LF split between skip chunks",
     std::string("ab") + std::string(512, 'x') + "\r\nend",
     {{3, "ab", 516, SDERR_TRUNCATED, 516}, {8, "end", 3, SDERR_EOF, 519}}},
    {"LF starting a skip chunk without a CR before it",
     std::string("ab") + std::string(513, 'x') + "\n\r\nz",
     {{3, "ab", 518, SDERR_TRUNCATED, 518}, {8, "z", 1, SDERR_EOF, 519}}},
};

class SerdevRecords : public ::testing::TestWithParam<std::tuple<Kind, int>> {
protected:
  TempDir m_dir;
};

TEST_P(SerdevRecords, ReaderOutcomes) {
  const Kind kind = std::get<0>(GetParam());
  if (InMemory(kind))
    for (const RecordCase& c : kMemoryCases) RunCase(kind, std::get<1>(GetParam()), c, m_dir);
  else
    for (const RecordCase& c : kFileCases) RunCase(kind, std::get<1>(GetParam()), c, m_dir);
}

// ---- The in-memory reader against its byte-by-byte definition ---------------------------

struct Outcome {
  std::string text;  // what the buffer holds up to its NUL; unused when untouched
  long result;
  SDERROR status;
  long position;
  bool untouched;
};

// Consumes the stream byte by byte from `position` until its end or a CR followed by LF,
// copying each byte while a slot before the last is free, as the in-memory reader is defined.
Outcome ReadByDefinition(const std::string& stream, long position, long size) {
  const long defined = static_cast<long>(stream.size());
  if (position >= defined) return {"", 0, SDERR_EOF, position, true};
  std::string copied;
  long count = 0;
  for (;;) {
    if (count < size - 1) copied += stream[static_cast<std::size_t>(position)];
    ++count;
    ++position;
    if (position == defined) break;
    if (stream[static_cast<std::size_t>(position - 1)] == '\r' &&
        stream[static_cast<std::size_t>(position)] == '\n')
      break;
  }
  if (count >= size) {
    if (position != defined) ++position;
    return {copied, count, SDERR_TRUNCATED, position, false};
  }
  if (position == defined) return {copied, count, SDERR_EOF, position, false};
  copied.pop_back();  // the CR
  return {copied, count, SDERR_OK, position + 1, false};
}

// Streams of short and very long records (past every search window), lone CRs and LFs,
// read with buffers of many sizes, scrambled and plain, match the definition record by
// record, and no read writes past its buffer.
TEST(SerdevRecordReader, MatchesTheByteByByteDefinition) {
  const Kind kinds[] = {Kind::Mem, Kind::Handle, Kind::Buffered};
  const long sizes[] = {1, 2, 3, 4, 10, 70, 300, 1100, 5000};
  const double crRates[] = {0.3, 0.02, 0.0007};
  std::mt19937 random(20261212);
  TempDir dir;
  for (Kind kind : kinds)
    for (int encoding : {0, 1})
      for (int round = 0; round < 12; ++round) {
        const double crRate = crRates[round % 3];
        std::string stream;
        const std::size_t length = 1 + random() % 6000;
        std::uniform_real_distribution<double> uniform(0, 1);
        while (stream.size() < length) {
          const double u = uniform(random);
          stream += u < crRate         ? '\r'
                    : u < crRate * 1.8 ? '\n'
                                       : static_cast<char>('a' + random() % 26);
        }
        SCOPED_TRACE(std::string(KindName(kind)) + (encoding ? " encoded" : " plain") + " round " +
                     std::to_string(round));
        DeviceUnderTest dev(kind, dir, "records-" + std::to_string(round) + ".bin");
        dev.Fill(stream, encoding);
        for (int reads = 0; reads < 10000; ++reads) {
          const long size = sizes[random() % (sizeof sizes / sizeof sizes[0])];
          const Outcome want = ReadByDefinition(stream, dev->TellRead(), size);
          std::vector<char> buffer(static_cast<std::size_t>(size) + 8, '#');
          ASSERT_EQ(want.result, dev->GetString(buffer.data(), size)) << "read " << reads;
          ASSERT_EQ(want.status, dev->GetStatus()) << "read " << reads;
          ASSERT_EQ(want.position, dev->TellRead()) << "read " << reads;
          if (want.untouched) {
            ASSERT_EQ('#', buffer[0]);
            break;
          }
          ASSERT_EQ(want.text, std::string(buffer.data())) << "read " << reads;
          for (std::size_t g = static_cast<std::size_t>(size); g < buffer.size(); ++g)
            ASSERT_EQ('#', buffer[g]);
        }
      }
}

// The record-end search, vector and portable, against a byte loop: every start in streams
// dense and sparse in CRs and LFs, stored plain and scrambled.
TEST(SerdevRecordReader, RecordEndSearchesAgree) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const std::size_t length = random() % 700;
    const unsigned density = round % 2 ? 3 : 90;
    std::string plain(length, 'x');
    for (char& c : plain) {
      const unsigned r = random() % density;
      c = r == 0 ? '\r' : r == 1 ? '\n' : static_cast<char>('a' + random() % 26);
    }
    for (int encoding : {0, 1}) {
      const std::string stored = encoding ? Scrambled(plain) : plain;
      const int32_t defined = static_cast<int32_t>(length);
      for (int32_t from = 0; from <= defined; ++from) {
        int32_t expected = defined;
        for (int32_t q = from; q + 1 < defined; ++q)
          if (plain[static_cast<std::size_t>(q)] == '\r' &&
              plain[static_cast<std::size_t>(q) + 1] == '\n') {
            expected = q;
            break;
          }
        ASSERT_EQ(expected, KorSerDevFindRecordEnd(stored.data(), from, defined, encoding))
            << round << " " << encoding << " " << from;
        ASSERT_EQ(expected, KorSerDevFindRecordEndPortable(stored.data(), from, defined, encoding))
            << round << " " << encoding << " " << from;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, SerdevRecords,
                         ::testing::Combine(::testing::ValuesIn(kAllKinds),
                                            ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<Kind, int>>& info) {
                           return std::string(KindName(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "Encoded" : "Plain");
                         });

}  // namespace
