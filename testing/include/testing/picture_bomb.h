// What the picture-bomb benchmarks share: a huge grey PNG of a few kilobytes
// (huge_png.h), and runs of a body in a fresh child process measured by
// wall time and peak resident size against MuPDF drawing a picture.
// Header-only; whoever includes it links zlib and Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/huge_png.h"
#include "testing/median.h"

namespace lumeno::testing {

// Each iteration runs `child` and then `mutool draw` of `picture`, each in a
// fresh process; the counters are the medians: `seconds` and peak_MB for
// the child, mupdf_s and mupdf_peak_MB for MuPDF.
template <typename Child>
void measureAgainstMupdf(benchmark::State& state, const std::filesystem::path& picture, const char* seconds,
                         Child child) {
  std::vector<double> ours, oursMb, mupdf, mupdfMb;
  for (auto _ : state) {
    const ChildRun run = runMeasuredChild(child);
    const ChildRun anchor = runMutool({"draw", "-q", "-o", "/dev/null", "-F", "png", picture.c_str()});
    if (run.seconds < 0 || anchor.seconds < 0) {
      state.SkipWithError("a run failed (is mupdf-tools installed?)");
      return;
    }
    ours.push_back(run.seconds);
    oursMb.push_back(run.peakMegabytes);
    mupdf.push_back(anchor.seconds);
    mupdfMb.push_back(anchor.peakMegabytes);
  }
  state.counters[seconds] = median(ours);
  state.counters["peak_MB"] = median(oursMb);
  state.counters["mupdf_s"] = median(mupdf);
  state.counters["mupdf_peak_MB"] = median(mupdfMb);
}

}  // namespace lumeno::testing
