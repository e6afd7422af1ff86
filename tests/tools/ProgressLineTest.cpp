// ProgressLineTest.cpp - the progress line of long runs: shown only on a terminal and only
// after a second, rewritten in place and cleared at the end; and what a long read tells it.
#include "tests/tools/ToolFiles.h"
#include "tools/CatalogLoad.h"
#include "tools/Korutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The system as the progress line sees it, driven by the test.
struct FakeSystem {
  // These are static members so that plain function pointers to them can be put into
  // ProgressOperations(). The tests drive the line through them.
  static bool terminal;
  static double now;
  static std::string written;

  static bool IsTerminal() { return terminal; }
  static double Seconds() { return now; }
  static void Write(const std::string& text) { written += text; }
};
bool FakeSystem::terminal = true;
double FakeSystem::now = 0;
std::string FakeSystem::written;

class ProgressLineTest : public ::testing::Test {
protected:
  // The progress operations are process-wide, so they are replaced here and restored in TearDown.
  // The clock starts at 100.0, so each test's line measures its second from that point.
  void SetUp() override {
    m_saved = ProgressOperations();
    ProgressOperations() = {FakeSystem::IsTerminal, FakeSystem::Seconds, FakeSystem::Write};
    FakeSystem::terminal = true;
    FakeSystem::now = 100.0;
    FakeSystem::written.clear();
  }
  void TearDown() override { ProgressOperations() = m_saved; }

  ProgressOps m_saved = {};
};

// The line is made at 100.0, so at 100.5 it stays quiet. At 101.2 it writes its text after a
// carriage return, so each update rewrites the same line. Leaving the block destroys the line, and
// that clears it.
TEST_F(ProgressLineTest, ShownAfterASecondRewrittenInPlaceAndCleared) {
  {
    ProgressLine line("reading big.bin");
    FakeSystem::now = 100.5;
    line.Update(10, 100);
    EXPECT_EQ("", FakeSystem::written) << "a run under a second shows nothing";

    FakeSystem::now = 101.2;
    line.Update(45, 100);
    EXPECT_EQ("\rkorutil: reading big.bin ... 45%", FakeSystem::written);
    line.Update(45, 100);  // the same text is not written again
    EXPECT_EQ("\rkorutil: reading big.bin ... 45%", FakeSystem::written);

    FakeSystem::written.clear();
    line.Update(100, 100);
    EXPECT_EQ("\rkorutil: reading big.bin ... 100%", FakeSystem::written);
    FakeSystem::written.clear();
  }
  const std::string shown = "korutil: reading big.bin ... 100%";
  // The clearing is a carriage return, then as many spaces as the last text shown (33 here), then
  // another carriage return.
  EXPECT_EQ("\r" + std::string(shown.size(), ' ') + "\r", FakeSystem::written)
      << "the end clears the whole line";
}

TEST_F(ProgressLineTest, AShorterTextCoversTheLongerOne) {
  ProgressLine line("reading -");
  FakeSystem::now = 102.0;
  // A total of 0 switches the line to megabytes. "100 MB" is two characters longer than "5 MB", so
  // the shorter text is padded with two spaces to cover the old one.
  line.Update(100u << 20, 0);  // no total known: megabytes
  FakeSystem::written.clear();
  line.Update(5u << 20, 0);
  EXPECT_EQ("\rkorutil: reading - ... 5 MB  ", FakeSystem::written);
}

TEST_F(ProgressLineTest, NothingWhenStandardErrorIsNoTerminal) {
  // When standard error is no terminal, nothing is written, neither after the second has passed
  // nor when the line is destroyed.
  FakeSystem::terminal = false;
  {
    ProgressLine line("reading big.bin");
    FakeSystem::now = 110.0;
    line.Update(50, 100);
    line.Update(100, 100);
  }
  EXPECT_EQ("", FakeSystem::written);
}

using ProgressOfReads = ToolFiles;

TEST_F(ProgressOfReads, AReadTellsHowFarItCameUpToTheWholeFile) {
  const std::string path = File("big.bin");
  const std::string bytes(9u << 20, 'x');  // more than two pieces
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, out);
  ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), out));
  std::fclose(out);

  std::vector<std::pair<uint64_t, uint64_t>> told;
  std::string read, error;
  ASSERT_TRUE(ReadInput(path, &read, &error, [&told](uint64_t done, uint64_t total) {
    told.emplace_back(done, total);
  })) << error;
  EXPECT_EQ(bytes, read);
  // The 9 MB read must report at least three times, and each report must be further than the one
  // before. The last report must give the whole file size as both the count done and the total.
  ASSERT_GE(told.size(), 3u);
  for (size_t i = 1; i < told.size(); ++i) EXPECT_GT(told[i].first, told[i - 1].first);
  EXPECT_EQ(bytes.size(), told.back().first);
  EXPECT_EQ(bytes.size(), told.back().second);
}

}  // namespace
