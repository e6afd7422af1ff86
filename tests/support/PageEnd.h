// PageEnd.h - a test fixture with a readable page followed by an inaccessible one.
//
// For routes that read whole words past a text's terminator: a text placed at the end of the
// readable page makes any read past that page fault. POSIX only (mmap and mprotect).
#ifndef KORUTIL_TESTS_PAGEEND_H
#define KORUTIL_TESTS_PAGEEND_H

#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

class PageEndTest : public ::testing::Test {
protected:
  void SetUp() override {
    size_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* pages =
        mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, pages);
    pages_ = static_cast<char*>(pages);
    ASSERT_EQ(0, mprotect(pages_ + size_, size_, PROT_NONE));
  }
  void TearDown() override {
    if (pages_) munmap(pages_, 2 * size_);
  }

  // `text` placed so that `gap` bytes, each `fill`, lie between its terminator and the end of
  // the readable page.
  char* Place(const std::string& text, std::size_t gap, char fill) {
    char* start = pages_ + size_ - gap - text.size() - 1;
    std::memcpy(start, text.c_str(), text.size() + 1);
    std::memset(start + text.size() + 1, fill, gap);
    return start;
  }

  std::size_t size_ = 0;
  char* pages_ = nullptr;
};
#endif

#endif
