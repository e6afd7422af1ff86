// BenchPairs.h - benchmarks registered in pairs: the library's way beside its peer.
//
// Each pair registers two benchmarks, "<pair>/KorUtil" and "<pair>/<peer>", doing the same
// work per iteration. KorUtilBench's main runs every benchmark (five repetitions unless told
// otherwise) and then prints, per pair, both medians and their ratio, peer time / our time:
// above 1 the library is faster. `goal` is the least ratio wanted; a goal of 0 shows the
// peer for reference only (a limit that nothing can beat, or a withdrawn goal).
#ifndef KORUTIL_BENCH_BENCHPAIRS_H
#define KORUTIL_BENCH_BENCHPAIRS_H

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

typedef std::function<void(benchmark::State&)> KorBenchFunction;

// `iterations` > 0 fixes the iterations and measures once (for runs of many seconds).
void KorBenchPair(const std::string& pair, const std::string& peer, double goal,
                  KorBenchFunction ours, KorBenchFunction peerFunction, int iterations = 0);

// A second peer for a pair registered earlier: registers only "<pair>/<peer>", and the
// report sets it beside the pair's own "<pair>/KorUtil" figure, e.g. memcpy of the same
// bytes as the limit of an image save.
void KorBenchPeer(const std::string& pair, const std::string& peer, double goal,
                  KorBenchFunction peerFunction);

// A registered pair, as the report reads it.
struct KorBenchPairInfo {
  std::string pair;
  std::string peer;
  double goal;
};
const std::vector<KorBenchPairInfo>& KorBenchPairs();

// Runs `registrar` (a function that calls KorBenchPair) while the program starts.
#define KORBENCH_CONCAT2(a, b) a##b
#define KORBENCH_CONCAT(a, b) KORBENCH_CONCAT2(a, b)
#define KORBENCH_REGISTER(registrar) \
  static const int KORBENCH_CONCAT(korBenchRegistered, __LINE__) = ((registrar)(), 0)

#endif
