#pragma once

// The benchmarks' main(): the game's allocator settings first, then the
// benchmarks given on the command line.
#include <benchmark/benchmark.h>

#include "platform/core/allocator.h"

#define SUNTAN_BENCHMARK_MAIN()                               \
  int main(int argc, char** argv) {                           \
    suntan::SetUpAllocator();                                 \
    benchmark::Initialize(&argc, argv);                       \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) { \
      return 1;                                               \
    }                                                         \
    benchmark::RunSpecifiedBenchmarks();                      \
    benchmark::Shutdown();                                    \
    return 0;                                                 \
  }
