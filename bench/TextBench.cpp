// TextBench.cpp - the library's text work beside the C library doing the nearest same job.
//
// Each benchmark times the library's operation and its peer over the same inputs in the same
// iterations and reports both rates and their ratio (library time / peer time):
// - the 10-digit real-number text against snprintf("%.9e"), which gives the same digits but
//   rounds ties to even and formats exponents as the platform likes;
// - the parameter text parser against strtod;
// - KorString::Printf (shared scratch buffer under the lock, then a copy into the string)
//   against snprintf into a local buffer.
#include <korutil/KorString.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "param/ParseParameterText.h"
#include "param/RealText.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<double> Values() {
  std::vector<double> values;
  double v = 1.234567890123e-12;
  for (int i = 0; i < 256; ++i, v *= -3.7) values.push_back(v);
  return values;
}

// Runs `mine` and `peer` over the same inputs in each iteration and reports the ratio.
template <typename Mine, typename Peer>
void Compare(benchmark::State& state, std::size_t items, Mine mine, Peer peer) {
  double mineSeconds = 0, peerSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    mine();
    const auto t1 = Clock::now();
    peer();
    const auto t2 = Clock::now();
    mineSeconds += std::chrono::duration<double>(t1 - t0).count();
    peerSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations()) * static_cast<double>(items);
  state.counters["korutil_ns"] = mineSeconds / n * 1e9;
  state.counters["peer_ns"] = peerSeconds / n * 1e9;
  state.counters["ratio"] = mineSeconds / peerSeconds;
}

void BM_RealTextVersusSnprintf(benchmark::State& state) {
  const std::vector<double> values = Values();
  char out[64];
  Compare(
      state, values.size(),
      [&] {
        for (double v : values) benchmark::DoNotOptimize(KorFormatRealText(v, out));
      },
      [&] {
        for (double v : values) benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%.9e", v));
      });
}

void BM_ParseVersusStrtod(benchmark::State& state) {
  std::vector<std::vector<char>> texts;
  char buffer[64];
  for (double v : Values()) {
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    texts.emplace_back(buffer, buffer + std::strlen(buffer) + 1);
  }
  Compare(
      state, texts.size(),
      [&] {
        for (const auto& t : texts) benchmark::DoNotOptimize(ParseParameterText(t.data()));
      },
      [&] {
        for (const auto& t : texts) benchmark::DoNotOptimize(std::strtod(t.data(), nullptr));
      });
}

void BM_PrintfVersusSnprintf(benchmark::State& state) {
  KorString text;
  char out[128];
  Compare(
      state, 64,
      [&] {
        for (int i = 0; i < 64; ++i) benchmark::DoNotOptimize(text.Printf("(%ld..%ld) %s", -5L * i, 5L * i, "rpm"));
      },
      [&] {
        for (int i = 0; i < 64; ++i)
          benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "(%ld..%ld) %s", -5L * i, 5L * i, "rpm"));
      });
}

}  // namespace

BENCHMARK(BM_RealTextVersusSnprintf);
BENCHMARK(BM_ParseVersusStrtod);
BENCHMARK(BM_PrintfVersusSnprintf);
