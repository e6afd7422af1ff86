// SerdevBench.cpp - cost of the scrambling on block transfers, against a plain copy.
#include <korutil/KorSerDev.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "serdev/SerDevKey.h"

namespace {

std::vector<char> Data(std::size_t n) {
  std::vector<char> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<char>(i * 31 + 7);
  return v;
}

void BM_PlainCopy(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<char> in = Data(n), out(n);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_ScrambleCopy(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<char> in = Data(n), out(n);
  for (auto _ : state) {
    KorSerDevScrambleCopy(out.data(), in.data(), n, 13);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// The per-byte form: one index computation and one table lookup per byte.
void BM_ScramblePerByteLookup(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<char> in = Data(n), out(n);
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i)
      out[i] = static_cast<char>(in[i] ^ g_korSerDevKey[255 - ((13 + i) & 0xFF)]);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// Scramble-copy and its peer, a plain memcpy of the same bytes, timed in the same iteration;
// the "ratio" counter is scramble time / copy time (1.0 would be free scrambling).
void BM_ScrambleVersusCopy(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<char> in = Data(n), out(n);
  double copySeconds = 0, scrambleSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 16; ++i) {
      std::memcpy(out.data(), in.data(), n);
      benchmark::ClobberMemory();
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < 16; ++i) {
      KorSerDevScrambleCopy(out.data(), in.data(), n, 13);
      benchmark::ClobberMemory();
    }
    const auto t2 = Clock::now();
    copySeconds += std::chrono::duration<double>(t1 - t0).count();
    scrambleSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double bytes = static_cast<double>(state.iterations()) * 16 * static_cast<double>(n);
  state.counters["copy_GBps"] = bytes / copySeconds / 1e9;
  state.counters["scramble_GBps"] = bytes / scrambleSeconds / 1e9;
  state.counters["ratio"] = scrambleSeconds / copySeconds;
}

// One PutBlock and one GetBlock of the whole block through a fixed-memory device.
void BM_MemDeviceRoundTrip(benchmark::State& state) {
  const long n = static_cast<long>(state.range(0));
  std::vector<char> store(static_cast<std::size_t>(n) + 1), in = Data(static_cast<std::size_t>(n)), out(in.size());
  for (auto _ : state) {
    KorMemSerDev dev(store.data(), n + 1, 0);
    dev.SetEncoding(static_cast<int>(state.range(1)));
    dev.PutBlock(in.data(), n);
    dev.GetBlock(out.data(), n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n * 2));
}

// The same through a global-memory device that already holds the data.
void BM_HandleDeviceRoundTrip(benchmark::State& state) {
  const long n = static_cast<long>(state.range(0));
  std::vector<char> in = Data(static_cast<std::size_t>(n)), out(in.size());
  KorHandleSerDev dev;
  dev.SetEncoding(static_cast<int>(state.range(1)));
  dev.PutBlock(in.data(), n);
  for (auto _ : state) {
    dev.SeekWrite(0);
    dev.SeekRead(0);
    dev.PutBlock(in.data(), n);
    dev.GetBlock(out.data(), n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n * 2));
}

}  // namespace

BENCHMARK(BM_PlainCopy)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ScrambleCopy)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ScrambleVersusCopy)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ScramblePerByteLookup)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_MemDeviceRoundTrip)->ArgsProduct({{4096, 1 << 20}, {0, 1}});
BENCHMARK(BM_HandleDeviceRoundTrip)->ArgsProduct({{4096, 1 << 20}, {0, 1}});
