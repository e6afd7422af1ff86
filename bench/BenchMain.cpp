// BenchMain.cpp - KorUtilBench's main: runs the benchmarks, then prints the pairs' table.
//
// Figures are medians over repetitions (five unless --benchmark_repetitions says otherwise),
// because these machines are shared and a single run can be far off. The table compares only
// figures of this run.
//
// The C library's heap is given one fixed policy before anything runs: freed memory stays
// with the process (no trimming of the heap top) and only blocks of 32 MiB and more are
// mapped on their own. Left to itself, glibc raises its mapping and trimming thresholds
// whenever a large block is freed, so whether a load finds its memory warm or must fault
// in fresh pages (4,000 per catalogue of 10,000 devices, 5 to 13 us each on a virtual
// machine) depended on which benchmark had freed what before it: the same load took 10 or
// 60 ms. Every benchmark reports the fresh pages it took per iteration ("faults") where
// that matters. KORBENCH_DEFAULT_HEAP=1 in the environment leaves the C library's own
// policy in place, to see that effect.
#include "BenchPairs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Shows what the console reporter shows and keeps each benchmark's median real time and,
// where it moves bytes, its median bytes per second.
class MedianCollector : public benchmark::ConsoleReporter {
public:
  explicit MedianCollector(bool color) : ConsoleReporter(color ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      m_medians[run.run_name.function_name] = seconds;  // without /iterations:N
      auto bytes = run.counters.find("bytes_per_second");
      if (bytes != run.counters.end()) m_rates[run.run_name.function_name] = bytes->second.value;
    }
  }

  bool Find(const std::string& name, double* seconds) const {
    auto it = m_medians.find(name);
    if (it == m_medians.end()) return false;
    *seconds = it->second;
    return true;
  }
  // Bytes per second, 0 when the benchmark reports none.
  double Rate(const std::string& name) const {
    auto it = m_rates.find(name);
    return it == m_rates.end() ? 0 : it->second;
  }

private:
  std::map<std::string, double> m_medians;
  std::map<std::string, double> m_rates;
};

std::string Figure(double seconds) {
  char text[32];
  if (seconds >= 1)
    std::snprintf(text, sizeof text, "%.3f s", seconds);
  else if (seconds >= 1e-3)
    std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
  else if (seconds >= 1e-6)
    std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
  else
    std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
  return text;
}

std::string Rate(double bytesPerSecond) {
  if (bytesPerSecond <= 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f MB/s", bytesPerSecond / 1e6);
  return text;
}

void PrintPairs(const MedianCollector& collector) {
  std::printf("\n%-40s %-18s %11s %11s %7s %6s  %-8s %11s %11s\n", "pair", "peer", "KorUtil",
              "peer", "ratio", "goal", "", "KorUtil", "peer");
  int missed = 0;
  for (const KorBenchPairInfo& info : KorBenchPairs()) {
    const std::string mine = info.pair + "/KorUtil", theirs = info.pair + "/" + info.peer;
    double ours = 0, peer = 0;
    if (!collector.Find(mine, &ours) || !collector.Find(theirs, &peer))
      continue;  // filtered out or skipped
    const double ratio = ours > 0 ? peer / ours : 0;
    const char* verdict = "-";
    char goal[16] = "-";
    if (info.goal > 0) {
      const bool met = ratio >= info.goal;
      missed += met ? 0 : 1;
      verdict = met ? "met" : "NOT met";
      std::snprintf(goal, sizeof goal, "%.2f", info.goal);
    }
    std::printf("%-40s %-18s %11s %11s %7.2f %6s  %-8s %11s %11s\n", info.pair.c_str(),
                info.peer.c_str(), Figure(ours).c_str(), Figure(peer).c_str(), ratio, goal, verdict,
                Rate(collector.Rate(mine)).c_str(), Rate(collector.Rate(theirs)).c_str());
  }
  std::printf(
      "(median real time per iteration; ratio = peer / KorUtil, above 1 = KorUtil faster;\n"
      " goal \"-\": the peer is shown for reference, e.g. memcpy of the same bytes as the\n"
      " limit; the last two columns are bytes per second where the pair moves bytes)\n");
  if (missed)
    std::printf("%d pair(s) below their goal\n", missed);
  else
    std::printf("every pair with a goal met it\n");
}

// One heap policy for the whole run (see the opening comment).
void FixHeapPolicy() {
  const char* keep = std::getenv("KORBENCH_DEFAULT_HEAP");
  if (keep && *keep && std::strcmp(keep, "0") != 0) return;
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 0x7FFFFFFF);
#endif
}

bool HasOption(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], option, std::strlen(option)) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  FixHeapPolicy();
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  if (!HasOption(argc, argv, "--benchmark_repetitions")) args.push_back(repetitions);
  if (!HasOption(argc, argv, "--benchmark_report_aggregates_only")) args.push_back(aggregatesOnly);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  MedianCollector collector(isatty(1) != 0);
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  PrintPairs(collector);
  return 0;
}
