// BenchPairs.cpp - the registry of benchmark pairs.
#include "BenchPairs.h"

namespace {

// A function-local static, so the vector exists before any KORBENCH_REGISTER initializer in
// another file pushes into it, whatever order the files' statics start in.
std::vector<KorBenchPairInfo>& Registry() {
  static std::vector<KorBenchPairInfo> pairs;  // built while static objects start up
  return pairs;
}

}  // namespace

const char* const kKorBenchOurs = "KorUtil";

void KorBenchPair(const std::string& pair, const std::string& peer, double goal,
                  KorBenchFunction ours, KorBenchFunction peerFunction, int iterations) {
  benchmark::internal::Benchmark* mine = benchmark::RegisterBenchmark(
      (pair + "/" + kKorBenchOurs).c_str(), [ours](benchmark::State& state) { ours(state); });
  benchmark::internal::Benchmark* theirs = benchmark::RegisterBenchmark(
      (pair + "/" + peer).c_str(),
      [peerFunction](benchmark::State& state) { peerFunction(state); });
  // Both benchmarks then run once at the fixed count, and the report takes that single run in
  // place of a median.
  if (iterations > 0) {
    // Runs this long are measured once; a repetition would take minutes.
    mine->Iterations(iterations)->Repetitions(1);
    theirs->Iterations(iterations)->Repetitions(1);
  }
  Registry().push_back(KorBenchPairInfo{pair, peer, goal});
}

void KorBenchPeer(const std::string& pair, const std::string& peer, double goal,
                  KorBenchFunction peerFunction) {
  // Its figure is compared with "<pair>/KorUtil", so `pair` must match an earlier KorBenchPair
  // name exactly, or the report skips this entry.
  benchmark::RegisterBenchmark((pair + "/" + peer).c_str(),
                               [peerFunction](benchmark::State& state) { peerFunction(state); });
  Registry().push_back(KorBenchPairInfo{pair, peer, goal});
}

const std::vector<KorBenchPairInfo>& KorBenchPairs() { return Registry(); }
