// Benchmarks that run each farm size in a process of its own: the farms lie in a folder
// the children share with the parent, and each size's figures are set against those of
// the farm a tenth its size.
#pragma once

#include "ChildPeak.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

// The folder of the farms.
inline std::string& BenchFolder() {
  static std::string folder;
  return folder;
}

// Runs the benchmarks; started as "<childFlag> <animals>", runs `child` over the farm of
// that size instead.
inline int FarmSizeBenchMain(int argc, char** argv, const char* childFlag, int (*child)(int animals)) {
  // The child's: the parent's folder; given by hand, a folder whose farms are kept.
  const char* kept = std::getenv("ACRE_BENCH_FOLDER");
  char folder[] = "/tmp/acre-bench-XXXXXX";
  if (!kept && !::mkdtemp(folder)) return 1;
  BenchFolder() = kept ? kept : folder;
  ::setenv("ACRE_BENCH_FOLDER", BenchFolder().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", BenchFolder().c_str(), 1);
  ::setenv("HOME", BenchFolder().c_str(), 1);
  if (argc == 3 && std::strcmp(argv[1], childFlag) == 0) return child(std::atoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!kept) std::filesystem::remove_all(BenchFolder());
  return 0;
}

// Runs "<childFlag> <animals>" in a process of its own and sets the counters of `state`:
// the values the child printed under `counts`, those under `seconds` (with "_s"), its
// peak, and each of `seconds` against the farm a tenth the size when that ran ("_growth").
inline void RunFarmSizeChild(benchmark::State& state, const char* childFlag, int animals,
                             std::initializer_list<const char*> counts, std::initializer_list<const char*> seconds) {
  static std::map<std::pair<std::string, int>, ChildRun> runs;
  ChildRun run;
  for (auto _ : state) run = RunSelfAsChild({childFlag, std::to_string(animals)});
  if (!run.ok) {
    state.SkipWithError(("the child run failed: " + run.output).c_str());
    return;
  }
  runs[{childFlag, animals}] = run;
  for (const char* count : counts) state.counters[count] = ReportedValue(run.output, count);
  for (const char* figure : seconds) state.counters[std::string(figure) + "_s"] = ReportedValue(run.output, figure);
  state.counters["peak_MB"] = run.peakMb;
  const auto smaller = runs.find({childFlag, animals / 10});
  if (smaller == runs.end()) return;
  for (const char* figure : seconds) {
    const double before = ReportedValue(smaller->second.output, figure);
    state.counters[std::string(figure) + "_growth"] = before > 0 ? ReportedValue(run.output, figure) / before : -1;
  }
}
