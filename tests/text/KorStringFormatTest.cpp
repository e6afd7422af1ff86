// KorStringFormatTest.cpp - Printf through the shared scratch buffer, its lock and CleanUp.
#include <korutil/KorString.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformLock.h"
#include "platform/PlatformStrings.h"
#include "support/HeapProbe.h"
#include "support/ScopedOps.h"

namespace {

// A lock table that counts its calls and forwards them to the backend's lock.
struct LockCounts {
  // The counters are atomic because ConcurrentFirstCallsShareOneBuffer calls the lock from eight
  // threads at once.
  static std::atomic<int> creates, enters, leaves, destroys;
  // When set, Create returns null, so Printf has to run without a lock.
  static bool failCreate;
  static void Reset() {
    creates = enters = leaves = destroys = 0;
    failCreate = false;
  }
  static KorLock* Create() {
    ++creates;
    // Widen the window in which a second first caller could slip through.
    std::this_thread::yield();
    return failCreate ? nullptr : KorPlatformLockDefault().create();
  }
  static void Enter(KorLock* lock) {
    ++enters;
    KorPlatformLockDefault().enter(lock);
  }
  static void Leave(KorLock* lock) {
    ++leaves;
    KorPlatformLockDefault().leave(lock);
  }
  static void Destroy(KorLock* lock) {
    ++destroys;
    KorPlatformLockDefault().destroy(lock);
  }
};
std::atomic<int> LockCounts::creates, LockCounts::enters, LockCounts::leaves, LockCounts::destroys;
bool LockCounts::failCreate;

// Starts each test from a released scratch buffer and counts the lock's calls.
class TextFormat : public ::testing::Test {
protected:
  void SetUp() override {
    // Releasing whatever an earlier test left means the first Printf of this test creates the lock
    // again. The counts are reset afterwards, so this call's own destroy is not counted.
    KorString::CleanUp();
    LockCounts::Reset();
    m_lock->create = LockCounts::Create;
    m_lock->enter = LockCounts::Enter;
    m_lock->leave = LockCounts::Leave;
    m_lock->destroy = LockCounts::Destroy;
  }
  void TearDown() override { KorString::CleanUp(); }

  // Initialised before SetUp runs, so the lock table it saves is the one in use before any
  // counting operations are installed.
  ScopedOps<KorLockOps> m_lock{KorPlatformLock()};
};

TEST_F(TextFormat, FormatsAndReturnsTheCount) {
  KorString s("previous text");
  EXPECT_EQ(3, s.Printf("%d-%s", 7, "x"));
  EXPECT_STREQ("7-x", s.GetStringPointer());
  EXPECT_EQ(11, s.Printf("%.3f|%5s", 1.5, "ab"));
  EXPECT_STREQ("1.500|   ab", s.GetStringPointer());
  EXPECT_EQ(0, s.Printf("%s", ""));
  // A format that yields no characters leaves the string without a block.
  EXPECT_EQ(0u, s.GetAllocLen());
}

// A %c of 0 ends the text early while the count goes on: the string holds the text up to
// the zero, and later edits start from that length, not from the count.
TEST_F(TextFormat, ZeroCharacterEndsTheText) {
  KorString s("a text long enough for the long block form");
  // The count includes the zero and the characters after it ("ab", 0, "cd", '!'), but the text
  // stops at the zero.
  EXPECT_EQ(6, s.Printf("ab%ccd%c", 0, '!'));
  EXPECT_STREQ("ab", s.GetStringPointer());
  s.AppendText(const_cast<char*>("+"));
  EXPECT_STREQ("ab+", s.GetStringPointer());
  KorString shortOne;
  EXPECT_EQ(3, shortOne.Printf("%cxy", 0));
  EXPECT_EQ(0u, shortOne.GetAllocLen());
}

TEST_F(TextFormat, CreatesLockOnceAndBalancesEnterLeave) {
  KorString s;
  for (int i = 0; i < 3; ++i) s.Printf("%d", i);
  EXPECT_STREQ("2", s.GetStringPointer());
  EXPECT_EQ(1, LockCounts::creates);
  EXPECT_EQ(3, LockCounts::enters);
  EXPECT_EQ(3, LockCounts::leaves);

  KorString::CleanUp();
  // The first CleanUp destroys the one lock; the second finds nothing left and destroys nothing.
  EXPECT_EQ(1, LockCounts::destroys);
  KorString::CleanUp();  // nothing left to release
  EXPECT_EQ(1, LockCounts::destroys);
  EXPECT_EQ(LockCounts::enters, LockCounts::leaves);

  s.Printf("again %s", "after clean-up");
  EXPECT_STREQ("again after clean-up", s.GetStringPointer());
  EXPECT_EQ(2, LockCounts::creates);
}

TEST_F(TextFormat, CleanUpWithoutPrintfDoesNothing) {
  KorString::CleanUp();
  EXPECT_EQ(0, LockCounts::enters);
  EXPECT_EQ(0, LockCounts::destroys);
}

TEST_F(TextFormat, LongTextIsCutToTheBuffer) {
  const std::string longText(40000, 'q');
  KorString s;
  // The text is cut to 32767 characters, and the return value is that cut length, not the 40000
  // the format asked for.
  EXPECT_EQ(32767, s.Printf("%s", longText.c_str()));
  EXPECT_TRUE(std::string(32767, 'q') == s.GetStringPointer());
  EXPECT_EQ(32767, s.Printf("%s%s", longText.c_str(), "tail"));
  EXPECT_EQ(32767u, std::string(s.GetStringPointer()).size());
}

TEST_F(TextFormat, ArgumentsMayBeTheStringItself) {
  KorString s("abc");
  // static_cast<char*>(s) goes through the string's conversion operator, so both arguments point
  // into the block that Printf rewrites.
  s.Printf("<%s|%s>", s.GetStringPointer(), static_cast<char*>(s));
  EXPECT_STREQ("<abc|abc>", s.GetStringPointer());
}

// A string table served from memory, the same on every platform.
int FakeLoad(HINSTANCE module, UINT id, char* buffer, int size) {
  const char* text = nullptr;
  if (module == reinterpret_cast<HINSTANCE>(0x1000) && id == 7) text = "n=%d";
  if (module == reinterpret_cast<HINSTANCE>(0x1000) && id == 8) text = "%s and %s";
  buffer[0] = 0;
  if (!text) return 0;
  std::snprintf(buffer, size, "%s", text);
  return static_cast<int>(std::strlen(buffer));
}

TEST_F(TextFormat, FormatFromStringTable) {
  ScopedOps<KorStringOps> strings(KorPlatformStrings());
  strings->load = FakeLoad;
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x1000);
  KorString s;
  EXPECT_EQ(3, s.Printf(7u, module, 5));
  EXPECT_STREQ("n=5", s.GetStringPointer());
  EXPECT_EQ(11, s.Printf(0x10008u, module, "one", "two")) << "only the low 16 bits name the entry";
  EXPECT_STREQ("one and two", s.GetStringPointer());
  // An entry that is not in the table yields 0 and leaves the string without a block.
  EXPECT_EQ(0, s.Printf(9u, module, 5));
  EXPECT_EQ(0u, s.GetAllocLen());

  // SetText takes the loaded entry as plain text, so "%d" stays unformatted; the high bits of the
  // id are ignored here as well.
  EXPECT_EQ(1, s.SetText(module, 0x20007u));
  EXPECT_STREQ("n=%d", s.GetStringPointer());
  EXPECT_EQ(1, s.SetText(module, 99u));
  EXPECT_EQ(0u, s.GetAllocLen());
}

TEST_F(TextFormat, WorksWithoutScratchBuffer) {
  HeapProbe heap;
  // Only requests of exactly 0x8000 bytes are refused, so the test runs with the scratch buffer
  // refused while the string's own blocks are still served.
  HeapProbe::failSize() = 0x8000;
  KorString s("abc");
  EXPECT_EQ(8, s.Printf("%s-%d", s.GetStringPointer(), 1234));
  EXPECT_STREQ("abc-1234", s.GetStringPointer());
  const std::string text(30000, 'z');
  EXPECT_EQ(30000, s.Printf("%s", text.c_str()));
  EXPECT_TRUE(text == s.GetStringPointer());

  HeapProbe::failAll() = true;
  EXPECT_EQ(-1, s.Printf("%d", 5)) << "no memory at all is reported like a formatting error";
  EXPECT_EQ(0u, s.GetAllocLen());

  HeapProbe::failAll() = false;
  HeapProbe::failSize() = 0;
  EXPECT_EQ(1, s.Printf("%d", 5));
  EXPECT_STREQ("5", s.GetStringPointer());
  EXPECT_EQ(1, LockCounts::creates) << "the lock made on the first try is kept";
}

TEST_F(TextFormat, WorksWithoutLock) {
  // With no lock, Printf still formats, and long output is still cut to 32767 characters.
  LockCounts::failCreate = true;
  KorString s;
  EXPECT_EQ(5, s.Printf("%05d", 42));
  EXPECT_STREQ("00042", s.GetStringPointer());
  const std::string longText(40000, 'z');
  EXPECT_EQ(32767, s.Printf("%s", longText.c_str()));
  EXPECT_TRUE(std::string(32767, 'z') == s.GetStringPointer());
  LockCounts::failCreate = false;
  EXPECT_EQ(2, s.Printf("%d", 42));
  // The single enter comes from this last call, so the earlier calls made without a lock never
  // entered one.
  EXPECT_EQ(1, LockCounts::enters);
}

// All threads wait on one condition variable and are released together, so their first Printf
// calls race to create the lock.
TEST_F(TextFormat, ConcurrentFirstCallsShareOneBuffer) {
  const int kThreads = 8;
  const int kRounds = 300;
  std::mutex m;
  std::condition_variable cv;
  bool go = false;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return go; });
      }
      KorString s;
      for (int i = 0; i < kRounds; ++i) {
        // The output is longer than twenty characters, so each result takes the long block form.
        const int n = s.Printf("thread %d round %d %s", t, i, "of a text past twenty characters");
        const std::string expected = "thread " + std::to_string(t) + " round " + std::to_string(i) +
                                     " of a text past twenty characters";
        if (n != static_cast<int>(expected.size()) || expected != s.GetStringPointer()) ++wrong;
      }
    });
  }
  {
    std::lock_guard<std::mutex> lock(m);
    go = true;
  }
  cv.notify_all();
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(0, wrong);
  EXPECT_EQ(1, LockCounts::creates);
  // Each of the 8 × 300 = 2400 Printf calls enters the one shared lock exactly once.
  EXPECT_EQ(kThreads * kRounds, LockCounts::enters);
  EXPECT_EQ(LockCounts::enters, LockCounts::leaves);
}

}  // namespace
