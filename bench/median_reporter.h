#pragma once

// The console reporter that also keeps each benchmark's median real time per
// iteration (in the benchmark's unit), for the summary a bench prints at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace suntan {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // 0 for a benchmark that did not run.
  double median(const std::string& name) const {
    const auto it = medians.find(name);
    return it == medians.end() ? 0.0 : it->second;
  }

  std::map<std::string, double> medians;
};

}  // namespace suntan
