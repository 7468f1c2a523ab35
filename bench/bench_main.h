#pragma once

// The benchmarks' main(): the game's allocator settings first, then the
// benchmarks given on the command line. A file that needs more around the
// run says so through hooks rather than a main() of its own.
#include <benchmark/benchmark.h>

#include <functional>

#include "median_reporter.h"
#include "platform/core/allocator.h"

namespace suntan {

struct BenchmarkHooks {
  // First of all, before the command line is read: what every thread and
  // server started later inherits (the cores to run on).
  std::function<void()> first = nullptr;
  // Once the command line is read: false when there is nothing to measure
  // here (no display), which is not a failure.
  std::function<bool()> setUp = nullptr;
  // After the run, from each benchmark's median (the run then reports
  // through a MedianReporter): the file's summary line.
  std::function<void(const MedianReporter&)> summary = nullptr;
  // Last: the figures a file gathers itself, then what setUp made goes.
  std::function<void()> tearDown = nullptr;
};

inline int RunBenchmarks(int argc, char** argv, const BenchmarkHooks& hooks) {
  if (hooks.first) hooks.first();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (hooks.setUp && !hooks.setUp()) return 0;
  if (hooks.summary) {
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    hooks.summary(reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  if (hooks.tearDown) hooks.tearDown();
  return 0;
}

}  // namespace suntan

// The game's benchmarks, measured with the allocator the game runs with;
// the arguments, if any, are BenchmarkHooks' fields by name.
#define SUNTAN_BENCHMARK_MAIN(...)                                                 \
  int main(int argc, char** argv) {                                                \
    suntan::SetUpAllocator();                                                      \
    return suntan::RunBenchmarks(argc, argv, suntan::BenchmarkHooks{__VA_ARGS__}); \
  }

// A tool's benchmarks (the events' collector), with the allocator as the
// tool itself runs.
#define SUNTAN_TOOL_BENCHMARK_MAIN(...)                                            \
  int main(int argc, char** argv) {                                                \
    return suntan::RunBenchmarks(argc, argv, suntan::BenchmarkHooks{__VA_ARGS__}); \
  }
