// Measuring one chapter's layout against MuPDF's in the same run, for the
// layout benchmarks: ours (lumeno_s) parsed, styled and laid out with the
// installed fonts at 600 x 800 in a child process, its peak resident memory
// (lumeno_mb; the fork's shared pages included), and MuPDF drawing the same
// file's first page (`mutool draw -a`, mupdf_s and mupdf_mb), each the
// median of its runs; the processor times beside (lumeno_cpu_s,
// mupdf_cpu_s), which a busy machine sways less.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corvel/glyph_source.h"
#include "layout_test_support.h"
#include "testing/child_process.h"
#include "testing/median.h"

namespace Qorin {

// Lays out `chapter` in a child process and has MuPDF draw its first page
// in another, three times each; the counters are the medians.
inline void measureChapter(benchmark::State& state, const std::string& chapter) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("corvel-chapter-bench-" + std::to_string(getpid()) + ".xhtml");
  std::ofstream(file, std::ios::binary) << chapter;
  using lumeno::testing::median;
  std::vector<double> ours, oursCpu, oursMb, mupdf, mupdfCpu, mupdfMb;
  for (auto _ : state) {
    // Ours in a child too, so that its peak memory is this chapter's alone.
    const lumeno::testing::ChildRun run = lumeno::testing::runMeasuredChild([&] {
      TavikGlyphSource installed(nullptr);
      LayoutFixture fixture(600, 800);
      fixture.host.glyphs = &installed;
      fixture.package.addFile(u"chapter.xhtml", chapter);
      std::unique_ptr<RenderDocument> document = fixture.package.loadDocument(u"chapter.xhtml");
      fixture.host.dictionary = &fixture.package.dictionary();
      PageLayout layout(600, 800);
      layoutDocument(fixture.host, *document, layout);
      return layout.pageCount() > 0 ? 0 : 1;
    });
    const lumeno::testing::ChildRun theirs = lumeno::testing::runMutool(
        {"draw", "-a", "-q", "-W", "600", "-H", "800", "-o", "/dev/null", "-F", "png", file.c_str(), "1"});
    if (run.seconds < 0 || theirs.seconds < 0) {
      state.SkipWithError(run.seconds < 0 ? "the layout failed" : "mutool failed (is mupdf-tools installed?)");
      break;
    }
    state.SetIterationTime(run.seconds);
    ours.push_back(run.seconds);
    oursCpu.push_back(run.cpuSeconds);
    oursMb.push_back(run.peakMegabytes);
    mupdf.push_back(theirs.seconds);
    mupdfCpu.push_back(theirs.cpuSeconds);
    mupdfMb.push_back(theirs.peakMegabytes);
  }
  std::filesystem::remove(file);
  state.counters["lumeno_s"] = median(ours);
  state.counters["lumeno_cpu_s"] = median(oursCpu);
  state.counters["lumeno_mb"] = median(oursMb);
  state.counters["mupdf_s"] = median(mupdf);
  state.counters["mupdf_cpu_s"] = median(mupdfCpu);
  state.counters["mupdf_mb"] = median(mupdfMb);
  state.counters["ratio"] = median(mupdf) > 0 ? median(ours) / median(mupdf) : 0;
}

// Three runs of each side, timed by hand around the child processes.
inline void threeChildRuns(benchmark::internal::Benchmark* run) {
  run->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace Qorin
