#pragma once

// A main() for benchmark programs that compare two benchmarks of the same run: repeated runs
// (9 unless --benchmark_repetitions says otherwise), aggregates only, and at the end the ratio
// of the two medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quillane::bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs the benchmarks and prints "<ours> / <reference>" of their median times, and whether it
// stays within `limit`.
inline int RunAndCompare(int argc, char** argv, const std::string& ours,
                         const std::string& reference, double limit) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  if (std::none_of(args.begin(), args.end(), [](const char* a) {
        return std::string(a).rfind("--benchmark_repetitions", 0) == 0;
      })) {
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto a = reporter.medians.find(ours);
  const auto b = reporter.medians.find(reference);
  if (a != reporter.medians.end() && b != reporter.medians.end()) {
    const double ratio = a->second / b->second;
    std::printf("median %s / median %s: %.3f (target at most %.2f: %s)\n", ours.c_str(),
                reference.c_str(), ratio, limit, ratio <= limit ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace quillane::bench
