// StringBench.cpp - KorString beside std::string and snprintf.
//
// - 1,000,000 appends of short texts to one string, starting empty each iteration, against
//   std::string's +=; both grow their own block.
// - Printf of a short format into a string (shared scratch buffer under the lock, then a copy
//   into the string) against snprintf into a local buffer assigned to a std::string.
#include <korutil/KorString.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchPairs.h"

namespace {

constexpr int kAppends = 1000000;
// Appends per string in the second pair: texts of a few kilobytes, as programs build them.
constexpr int kAppendsPerString = 1000;

// Short texts of 1 to 12 characters, as a program gluing names and values would append.
const std::vector<std::string>& Pieces() {
  static const std::vector<std::string> pieces = [] {
    std::vector<std::string> v;
    const char* words[] = {"a",     "rpm",    "Speed", "Device 12",   ";",  "0.25",
                           "north", "Line 1", "=",     "Temperature", "ID", "1500"};
    for (const char* w : words) v.emplace_back(w);
    return v;
  }();
  return pieces;
}

// kAppends appends in all, a fresh string every `perString` appends.
void AppendKorString(benchmark::State& state, int perString) {
  const std::vector<std::string>& pieces = Pieces();
  for (auto _ : state) {
    for (int done = 0; done < kAppends; done += perString) {
      KorString text;
      for (int i = 0; i < perString; ++i)
        text.AppendText(
            const_cast<char*>(pieces[static_cast<std::size_t>(i) % pieces.size()].c_str()));
      benchmark::DoNotOptimize(text.GetStringPointer());
    }
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

void AppendStdString(benchmark::State& state, int perString) {
  const std::vector<std::string>& pieces = Pieces();
  for (auto _ : state) {
    for (int done = 0; done < kAppends; done += perString) {
      std::string text;
      for (int i = 0; i < perString; ++i)
        text += pieces[static_cast<std::size_t>(i) % pieces.size()].c_str();
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

void PrintfKorString(benchmark::State& state) {
  KorString text;
  long i = 0;
  for (auto _ : state) {
    ++i;
    benchmark::DoNotOptimize(text.Printf("(%ld..%ld) %s", -5L * (i & 63), 5L * (i & 63), "rpm"));
  }
  state.SetItemsProcessed(state.iterations());
}

void PrintfStdString(benchmark::State& state) {
  std::string text;
  long i = 0;
  for (auto _ : state) {
    ++i;
    char buffer[128];
    const int n =
        std::snprintf(buffer, sizeof buffer, "(%ld..%ld) %s", -5L * (i & 63), 5L * (i & 63), "rpm");
    text.assign(buffer, static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void RegisterStringPairs() {
  // One string of 1,000,000 appends (about 6 MB). Appends start from the length the block
  // remembers, so each costs the bytes it adds; the block grows by a fifth each time it is
  // full, through realloc (in place, or on Linux by remapping a large block's pages) rather
  // than into a fresh block, where std::string doubles its capacity and copies. Measured as
  // the other pairs are, over iterations and repetitions: a single iteration times mostly
  // whether the heap still holds pages that earlier pairs touched.
  KorBenchPair(
      "KorString 1M AppendText", "std::string", 1.0,
      [](benchmark::State& state) { AppendKorString(state, kAppends); },
      [](benchmark::State& state) { AppendStdString(state, kAppends); });
  KorBenchPair(
      "KorString 1M AppendText, 1k per string", "std::string", 1.0,
      [](benchmark::State& state) { AppendKorString(state, kAppendsPerString); },
      [](benchmark::State& state) { AppendStdString(state, kAppendsPerString); });
  // At most 1.5 times slower: the ratio may fall to 1 / 1.5.
  KorBenchPair("KorString Printf short", "snprintf", 1.0 / 1.5, PrintfKorString, PrintfStdString);
}

}  // namespace

KORBENCH_REGISTER(RegisterStringPairs);
