// ParseBench.cpp - setting LREAL and DINT parameters from decimal text beside strtod and strtol.
//
// Both sides read the same pre-made texts in each iteration:
// - "LREAL SetValue": the library's own value texts (10 significant digits, fixed or exponent
//   form) of 1024 random values, magnitudes 1e-6 to 1e12, either sign; SetValue on a PT_LREAL
//   parameter against strtod of the same text.
// - "DINT SetValue": 1024 random integers of 1 to 10 digits, about half with a "-" and some
//   with a "+"; SetValue on a PT_DINT parameter against strtol of the same text.
#include <korutil/Parameter.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchPairs.h"
#include "number/RealText.h"

namespace {

const std::size_t kTexts = 1024;

// Texts one after another in one block, each with its terminator; `starts` index them.
struct Texts {
  std::vector<char> block;
  std::vector<std::size_t> starts;
  std::size_t bytes = 0;

  void Add(const std::string& text) {
    starts.push_back(block.size());
    block.insert(block.end(), text.begin(), text.end());
    block.push_back(0);
    bytes += text.size();
  }
  std::vector<char*> Pointers() {
    std::vector<char*> result;
    for (std::size_t start : starts) result.push_back(block.data() + start);
    return result;
  }
};

Texts RealTexts() {
  std::mt19937_64 random(20261212);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-6, 12);
  Texts texts;
  char out[kKorRealTextSize];
  for (std::size_t i = 0; i < kTexts; ++i) {
    double value = mantissa(random) * std::pow(10.0, exponent(random));
    if (random() & 1) value = -value;
    KorFormatRealText(value, out);
    texts.Add(out);
  }
  return texts;
}

Texts IntegerTexts() {
  std::mt19937_64 random(19700101);
  std::uniform_int_distribution<int> length(1, 10);
  Texts texts;
  for (std::size_t i = 0; i < kTexts; ++i) {
    const int digits = length(random);
    std::string text = (random() % 2) ? "-" : (random() % 8 == 0 ? "+" : "");
    text += static_cast<char>('1' + random() % 9);
    for (int d = 1; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    if (digits == 10) text[text.size() - 10] = static_cast<char>('1' + random() % 2);  // fits
    texts.Add(text);
  }
  return texts;
}

// SetValue on one parameter of `type` for every text, per iteration.
KorBenchFunction SetValueOver(ParameterType type, Texts (*make)()) {
  return [type, make](benchmark::State& state) {
    Texts texts = make();
    const std::vector<char*> pointers = texts.Pointers();
    ParameterSimple parameter(type);
    Parameter& p = parameter;
    for (auto _ : state) {
      for (char* text : pointers) {
        p.SetValue(text);
        benchmark::DoNotOptimize(parameter);
      }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pointers.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texts.bytes));
  };
}

void RegisterParsePairs() {
  KorBenchPair(
      "LREAL SetValue", "strtod", 2.0, SetValueOver(PT_LREAL, RealTexts),
      [](benchmark::State& state) {
        Texts texts = RealTexts();
        const std::vector<char*> pointers = texts.Pointers();
        for (auto _ : state)
          for (char* text : pointers) benchmark::DoNotOptimize(std::strtod(text, nullptr));
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pointers.size()));
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texts.bytes));
      });
  KorBenchPair(
      "DINT SetValue", "strtol", 2.0, SetValueOver(PT_DINT, IntegerTexts),
      [](benchmark::State& state) {
        Texts texts = IntegerTexts();
        const std::vector<char*> pointers = texts.Pointers();
        for (auto _ : state)
          for (char* text : pointers) benchmark::DoNotOptimize(std::strtol(text, nullptr, 10));
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pointers.size()));
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texts.bytes));
      });
}

}  // namespace

KORBENCH_REGISTER(RegisterParsePairs);
