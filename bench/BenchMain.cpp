// BenchMain.cpp - KorUtilBench's main: runs the benchmarks, then prints the pairs' table.
//
// Figures are medians over repetitions (five unless --benchmark_repetitions says otherwise),
// because these machines are shared and a single run can be far off. The table compares only
// figures of this run.
#include "BenchPairs.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Shows what the console reporter shows and keeps each benchmark's median real time.
class MedianCollector : public benchmark::ConsoleReporter {
 public:
  explicit MedianCollector(bool color)
      : ConsoleReporter(color ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      medians_[run.run_name.function_name] = seconds;  // without /iterations:N
    }
  }

  bool Find(const std::string& name, double* seconds) const {
    auto it = medians_.find(name);
    if (it == medians_.end()) return false;
    *seconds = it->second;
    return true;
  }

 private:
  std::map<std::string, double> medians_;
};

std::string Figure(double seconds) {
  char text[32];
  if (seconds >= 1) std::snprintf(text, sizeof text, "%.3f s", seconds);
  else if (seconds >= 1e-3) std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
  else if (seconds >= 1e-6) std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
  else std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
  return text;
}

void PrintPairs(const MedianCollector& collector) {
  std::printf("\n%-40s %-12s %12s %12s %8s %6s  %s\n", "pair", "peer", "KorUtil", "peer", "ratio",
              "goal", "");
  int missed = 0;
  for (const KorBenchPairInfo& info : KorBenchPairs()) {
    double ours = 0, peer = 0;
    if (!collector.Find(info.pair + "/KorUtil", &ours) ||
        !collector.Find(info.pair + "/" + info.peer, &peer))
      continue;  // filtered out or skipped
    const double ratio = ours > 0 ? peer / ours : 0;
    const bool met = ratio >= info.goal;
    missed += met ? 0 : 1;
    std::printf("%-40s %-12s %12s %12s %8.2f %6.2f  %s\n", info.pair.c_str(), info.peer.c_str(),
                Figure(ours).c_str(), Figure(peer).c_str(), ratio, info.goal,
                met ? "met" : "NOT MET");
  }
  std::printf("(median real time per iteration; ratio = peer / KorUtil, above 1 = KorUtil faster)\n");
  if (missed) std::printf("%d pair(s) below their goal\n", missed);
}

bool HasOption(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], option, std::strlen(option)) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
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
