// SerdevBench.cpp - serialization devices beside their peers: encoded block transfers
// against memcpy, and text records from a buffered file beside the limit of a device that
// holds the whole file (one read into a fresh block, memchr and a copy per record), with
// std::getline shown for reference.
#include <korutil/KorSerDev.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "BenchPairs.h"

namespace {

std::vector<char> Pattern(std::size_t n) {
  std::vector<char> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<char>(i * 31 + 7);
  return v;
}

// One PutBlock of `size` bytes with encoding on into a fixed-memory device, then one
// GetBlock of them back, against memcpy into the same store and back out. Both sides reuse
// their buffers; the size is kept opaque so that neither side's copy is specialised for it.
void BlockPair(const std::string& name, long size, double goal) {
  KorBenchPair(
      name, "memcpy", goal,
      [size](benchmark::State& state) {
        long n = size;
        benchmark::DoNotOptimize(n);
        std::vector<char> in = Pattern(static_cast<std::size_t>(n)), out(in.size()),
                          store(in.size() + 1);
        for (auto _ : state) {
          KorMemSerDev dev(store.data(), n + 1, 0);  // room for n bytes without SDERR_FULL
          dev.SetEncoding(1);
          dev.PutBlock(in.data(), n);
          dev.GetBlock(out.data(), n);
          benchmark::ClobberMemory();
        }
        if (out != in) state.SkipWithError("round trip changed the data");
        state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(n));
      },
      [size](benchmark::State& state) {
        long n = size;
        benchmark::DoNotOptimize(n);
        std::vector<char> in = Pattern(static_cast<std::size_t>(n)), out(in.size()),
                          store(in.size() + 1);
        for (auto _ : state) {
          std::memcpy(store.data(), in.data(), static_cast<std::size_t>(n));
          benchmark::ClobberMemory();
          std::memcpy(out.data(), store.data(), static_cast<std::size_t>(n));
          benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(n));
      });
}

void RegisterBlockPairs() {
  BlockPair("PutBlock+GetBlock encoded 1 MiB", 1L << 20, 0.95);
  BlockPair("PutBlock+GetBlock encoded 64 KiB", 64L << 10, 0.70);
  BlockPair("PutBlock+GetBlock encoded 100 B", 100, 0.20);
}

// ---- Text records from a file -------------------------------------------------------------

const long kRecordFileSize = 100L * 1000 * 1000;
// Longest record text; the lengths are spread evenly over 0 .. kMaxRecord.
const int kMaxRecord = 120;

// The record file, written on first use and removed when the program ends.
class RecordFile {
public:
  RecordFile() {
    const char* dir = std::getenv("TMPDIR");
    m_path = std::string(dir && *dir ? dir : "/tmp") + "/korutil-serdev-bench-" +
            std::to_string(std::random_device()()) + ".txt";
    std::FILE* f = std::fopen(m_path.c_str(), "wb");
    if (!f) return;
    std::string chunk;
    long written = 0;
    uint32_t seed = 12345;
    while (written < kRecordFileSize) {
      chunk.clear();
      while (chunk.size() < (1u << 20) &&
             written + static_cast<long>(chunk.size()) < kRecordFileSize) {
        seed = seed * 1664525u + 1013904223u;
        const int length = static_cast<int>((seed >> 8) % (kMaxRecord + 1));
        for (int i = 0; i < length; ++i) chunk += static_cast<char>('!' + (seed >> (i % 24)) % 94);
        chunk += "\r\n";
      }
      if (std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size()) break;
      written += static_cast<long>(chunk.size());
    }
    m_ok = std::fclose(f) == 0 && written >= kRecordFileSize;
  }
  ~RecordFile() { std::remove(m_path.c_str()); }
  bool ok() const { return m_ok; }
  const std::string& path() const { return m_path; }

  static RecordFile& Get() {
    static RecordFile file;
    return file;
  }

private:
  std::string m_path;
  bool m_ok = false;
};

// Every record of the file, construction of the reader included: the library's buffered
// file device with GetString into a buffer that holds any record, against std::getline on
// an std::ifstream into one reused string (for reference: getline need not hold the file).
const char* const kFilePair = "BufferedFile GetString 100 MB";

void RegisterFilePair() {
  KorBenchPair(
      kFilePair, "std::getline", 0,
      [](benchmark::State& state) {
        RecordFile& file = RecordFile::Get();
        if (!file.ok()) {
          state.SkipWithError("cannot write the record file");
          return;
        }
        std::vector<char> path(file.path().begin(), file.path().end());
        path.push_back(0);
        char buffer[kMaxRecord + 2];
        int64_t bytes = 0;
        for (auto _ : state) {
          KorBufferedFileSerDev dev(path.data(), SDMODE_READ);
          long records = 0;
          for (;;) {
            dev.GetString(buffer, sizeof buffer);
            if (dev.GetStatus() != SDERR_OK) break;
            benchmark::DoNotOptimize(buffer);
            ++records;
          }
          bytes += dev.TellRead();
          benchmark::DoNotOptimize(records);
        }
        state.SetBytesProcessed(bytes);
      },
      [](benchmark::State& state) {
        RecordFile& file = RecordFile::Get();
        if (!file.ok()) {
          state.SkipWithError("cannot write the record file");
          return;
        }
        std::string line;
        int64_t bytes = 0;
        for (auto _ : state) {
          std::ifstream in(file.path(), std::ios::binary);
          long records = 0;
          while (std::getline(in, line)) {
            benchmark::DoNotOptimize(line.data());
            bytes += static_cast<int64_t>(line.size()) + 1;
            ++records;
          }
          benchmark::DoNotOptimize(records);
        }
        state.SetBytesProcessed(bytes);
      });
}

}  // namespace

// The limit of a device that holds the whole file: a fresh block of the file's size, one
// read into it, then per record memchr for its LF and a copy of its text, without the CR,
// into one reused buffer, with a zero byte.
void FileLimit(benchmark::State& state) {
  RecordFile& file = RecordFile::Get();
  if (!file.ok()) {
    state.SkipWithError("cannot write the record file");
    return;
  }
  char buffer[kMaxRecord + 2];
  int64_t bytes = 0;
  for (auto _ : state) {
    const int fd = open(file.path().c_str(), O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
      state.SkipWithError("cannot open the record file");
      break;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    char* block = static_cast<char*>(std::malloc(size ? size : 1));
    std::size_t got = 0;
    while (block && got < size) {
      const ssize_t n = read(fd, block + got, size - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    close(fd);
    long records = 0;
    for (const char* at = block; block && at < block + got;) {
      const char* lf = static_cast<const char*>(std::memchr(at, '\n', block + got - at));
      const char* end = lf ? lf : block + got;
      std::size_t length = static_cast<std::size_t>(end - at);
      if (length && at[length - 1] == '\r') --length;
      if (length > kMaxRecord) length = kMaxRecord;
      std::memcpy(buffer, at, length);
      buffer[length] = 0;
      benchmark::DoNotOptimize(buffer);
      ++records;
      at = lf ? lf + 1 : end;
    }
    std::free(block);
    bytes += static_cast<int64_t>(got);
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(bytes);
}

// The device within 1.2 times the time of its limit.
void RegisterFileLimit() { KorBenchPeer(kFilePair, "read+memchr+copy", 1 / 1.2, FileLimit); }

KORBENCH_REGISTER(RegisterBlockPairs);
KORBENCH_REGISTER(RegisterFilePair);
KORBENCH_REGISTER(RegisterFileLimit);
