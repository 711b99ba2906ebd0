// Measuring one chapter against MuPDF in the same run: our side (a body run
// in a child process, answering 0 for success) timed with its peak resident
// memory (lumeno_s, lumeno_cpu_s, lumeno_mb; the fork's shared pages
// included), and MuPDF drawing the same file's first page at 600 x 800
// (`mutool draw -a`: mupdf_s, mupdf_cpu_s, mupdf_mb), each the median of
// the benchmark's runs, with the ratios of time and of peak memory.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/median.h"

namespace Qorin {

inline void measureAgainstMupdf(benchmark::State& state, const std::string& chapter, auto&& ours) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("corvel-chapter-bench-" + std::to_string(getpid()) + ".xhtml");
  std::ofstream(file, std::ios::binary) << chapter;
  using lumeno::testing::median;
  std::vector<double> oursSeconds, oursCpu, oursMb, mupdf, mupdfCpu, mupdfMb;
  for (auto _ : state) {
    const lumeno::testing::ChildRun run = lumeno::testing::runMeasuredChild(ours);
    const lumeno::testing::ChildRun theirs = lumeno::testing::runMutool(
        {"draw", "-a", "-q", "-W", "600", "-H", "800", "-o", "/dev/null", "-F", "png", file.c_str(), "1"});
    if (run.seconds < 0 || theirs.seconds < 0) {
      state.SkipWithError(run.seconds < 0 ? "our side failed" : "mutool failed (is mupdf-tools installed?)");
      break;
    }
    state.SetIterationTime(run.seconds);
    oursSeconds.push_back(run.seconds);
    oursCpu.push_back(run.cpuSeconds);
    oursMb.push_back(run.peakMegabytes);
    mupdf.push_back(theirs.seconds);
    mupdfCpu.push_back(theirs.cpuSeconds);
    mupdfMb.push_back(theirs.peakMegabytes);
  }
  std::filesystem::remove(file);
  state.counters["lumeno_s"] = median(oursSeconds);
  state.counters["lumeno_cpu_s"] = median(oursCpu);
  state.counters["lumeno_mb"] = median(oursMb);
  state.counters["mupdf_s"] = median(mupdf);
  state.counters["mupdf_cpu_s"] = median(mupdfCpu);
  state.counters["mupdf_mb"] = median(mupdfMb);
  state.counters["ratio"] = median(mupdf) > 0 ? median(oursSeconds) / median(mupdf) : 0;
  state.counters["mb_ratio"] = median(mupdfMb) > 0 ? median(oursMb) / median(mupdfMb) : 0;
}

// Three runs of each side, timed by hand around the child processes.
inline void threeChildRuns(benchmark::internal::Benchmark* run) {
  run->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace Qorin
