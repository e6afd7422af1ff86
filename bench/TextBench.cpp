// TextBench.cpp - the library's text work beside the C library doing the nearest same job.
//
// Each benchmark times the library's operation and its peer over the same inputs in the same
// iterations and reports both rates and their ratio (library time / peer time):
// - the parameter text parser against strtod;
// - KorString::Printf (shared scratch buffer under the lock, then a copy into the string)
//   against snprintf into a local buffer.
// The real-number texts of REAL and LREAL parameters against snprintf("%.9e") are pairs of
// KorUtilBench's report (at the end of the file).
#include <korutil/KorString.h>
#include <korutil/Parameter.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchPairs.h"
#include "number/ParseParameterText.h"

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
        for (int i = 0; i < 64; ++i)
          benchmark::DoNotOptimize(text.Printf("(%ld..%ld) %s", -5L * i, 5L * i, "rpm"));
      },
      [&] {
        for (int i = 0; i < 64; ++i)
          benchmark::DoNotOptimize(
              std::snprintf(out, sizeof out, "(%ld..%ld) %s", -5L * i, 5L * i, "rpm"));
      });
}

}  // namespace

BENCHMARK(BM_ParseVersusStrtod);
BENCHMARK(BM_PrintfVersusSnprintf);

// Real-number text: GetValueText of a REAL and of an LREAL parameter over 1,000,000
// pre-generated values, against snprintf("%.9e") of the same values into a char buffer (the
// same digits, but ties rounded to even and the exponent as the platform writes it). Each
// iteration sets the value through the parameter's image (a copy of 12 bytes, the same for
// both sides: the peer reads it back from an identical image) and formats it.
namespace {

const int kRealValues = 1000000;

std::uint64_t NextRandom(std::uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return state ^ (state >> 29);
}

// Half of the values as configurations hold them: decimal exponents -6 to 9 equally often,
// mantissas uniform in [1, 10), random signs (set points, gains, limits); the other half with
// uniformly random bits (every finite double, or every finite single widened).
const std::vector<double>& RealValues(bool single) {
  static std::vector<double> values[2];
  std::vector<double>& v = values[single ? 1 : 0];
  if (!v.empty()) return v;
  std::uint64_t state = single ? 11 : 29;
  v.reserve(kRealValues);
  while (static_cast<int>(v.size()) < kRealValues) {
    double value;
    if (v.size() % 2) {
      const double mantissa =
          1 + static_cast<double>(NextRandom(state) >> 11) * (9.0 / 9007199254740992.0);
      const int decimal = static_cast<int>(NextRandom(state) % 16) - 6;
      value = mantissa * std::pow(10.0, decimal) * ((NextRandom(state) & 1) ? -1 : 1);
    } else if (single) {
      const std::uint32_t bits = static_cast<std::uint32_t>(NextRandom(state));
      float f;
      std::memcpy(&f, &bits, sizeof f);
      value = f;
    } else {
      const std::uint64_t bits = NextRandom(state);
      std::memcpy(&value, &bits, sizeof value);
    }
    if (!std::isfinite(value)) continue;
    if (single) value = static_cast<float>(value);
    v.push_back(value);
  }
  return v;
}

void RealTextKorUtil(benchmark::State& state, ParameterType type) {
  const std::vector<double>& values = RealValues(type == PT_REAL);
  ParameterSimple parameter(type);
  unsigned char image[12] = {};
  parameter.Save(image);
  for (auto _ : state) {
    for (double v : values) {
      if (type == PT_REAL) {
        const float f = static_cast<float>(v);
        std::memcpy(image + 4, &f, sizeof f);
      } else {
        std::memcpy(image + 4, &v, sizeof v);
      }
      parameter.Load(image);
      benchmark::DoNotOptimize(parameter.GetValueText());
    }
  }
  state.SetItemsProcessed(state.iterations() * kRealValues);
}

void RealTextSnprintf(benchmark::State& state, ParameterType type) {
  const std::vector<double>& values = RealValues(type == PT_REAL);
  unsigned char image[12] = {};
  char text[64];
  for (auto _ : state) {
    for (double v : values) {
      double value;
      if (type == PT_REAL) {
        float f = static_cast<float>(v);
        std::memcpy(image + 4, &f, sizeof f);
        benchmark::DoNotOptimize(image);
        std::memcpy(&f, image + 4, sizeof f);
        value = f;
      } else {
        std::memcpy(image + 4, &v, sizeof v);
        benchmark::DoNotOptimize(image);
        std::memcpy(&value, image + 4, sizeof value);
      }
      benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.9e", value));
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRealValues);
}

void RegisterRealTextPairs() {
  KorBenchPair(
      "REAL text", "snprintf", 3, [](benchmark::State& s) { RealTextKorUtil(s, PT_REAL); },
      [](benchmark::State& s) { RealTextSnprintf(s, PT_REAL); });
  KorBenchPair(
      "LREAL text", "snprintf", 3, [](benchmark::State& s) { RealTextKorUtil(s, PT_LREAL); },
      [](benchmark::State& s) { RealTextSnprintf(s, PT_LREAL); });
}

}  // namespace

KORBENCH_REGISTER(RegisterRealTextPairs);
