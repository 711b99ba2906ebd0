// Line feeds white-space keeps, 1,000, 10,000 and 100,000 of them in one
// paragraph: right after a pre-wrap or a pre-line opening tag, in `pre`, and
// after a word of a pre-wrap paragraph, each opened through the EpubRender_
// exports with the installed fonts at 600 x 800 (load, layout, and the
// first and last pages drawn) in a child process, beside MuPDF drawing the
// same file's first page (`mutool draw -a`) in the same run.  And the inputs
// of two smaller mends grown a hundredfold: 1,000 and 100,000 names
// `<i>John</i>’s` whose apostrophe follows an element's end, and a class
// attribute of 1,000 and 100,000 classes separated by tabs and line feeds
// written as references.  lumeno_s and mupdf_s are the medians of three
// runs, with their processor times (lumeno_cpu_s, mupdf_cpu_s); every column
// should grow linearly, and the white-space modes stay near the feeds after
// a word.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "testing/child_process.h"
#include "testing/median.h"

namespace {

using lumeno::testing::median;

constexpr int kWidth = 600, kHeight = 800;

std::string chapter(const std::string& body) {
  return "<html><head><style>.c { color: #333 }</style></head><body>" + body + "</body></html>\n";
}

std::string feedsIn(const std::string& open, const std::string& close, const std::string& before, int64_t feeds) {
  return chapter(open + before + std::string(size_t(feeds), '\n') + "the end" + close);
}

std::string apostrophes(int64_t names) {
  std::string body = "<p>";
  for (int64_t i = 0; i < names; ++i) body += "<i>John</i>\xE2\x80\x99s ";
  return chapter(body + "</p>");
}

std::string referencedClasses(int64_t classes) {
  std::string attribute;
  for (int64_t i = 0; i < classes; ++i) attribute += "k" + std::to_string(i) + (i % 2 ? "&#9;" : "&#10;");
  return chapter("<p class=\"" + attribute + "c\">A paragraph of many classes.</p>");
}

// Opens, lays out and draws the first and last pages of `xhtml`.
int drawFirstAndLastPages(const std::string& xhtml) {
  EpubRenderSettings settings{};
  settings.fontFamily = u"NanumMyeongjo";
  settings.fontSize = u"20px";
  settings.lineHeight = u"normal";
  settings.pageWidth = kWidth;
  settings.pageHeight = kHeight;
  EpubRender* render = EpubRender_new(&settings);
  const char16_t* name = u"chapter.xhtml";
  EpubRender_xhtml(render, name, reinterpret_cast<const uint8_t*>(xhtml.data()), uint32_t(xhtml.size()), nullptr,
                   nullptr);
  auto bitmap = lumeno::Bitmap::create(kWidth, kHeight);
  lumeno::DeviceContext dc;
  dc.selectBitmap(bitmap.get());
  const RECT area{0, 0, kWidth, kHeight};
  const int32_t pages = EpubRender_getPageLength(render, name);
  bool drawn = pages > 0 && EpubRender_draw(render, name, 0, &dc, &area, nullptr, nullptr) &&
               EpubRender_draw(render, name, pages - 1, &dc, &area, nullptr, nullptr);
  EpubRender_free(&render);
  return drawn ? 0 : 1;
}

void measure(benchmark::State& state, const std::string& xhtml) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("corvel-line-feeds-bench-" + std::to_string(getpid()) + ".xhtml");
  std::ofstream(file, std::ios::binary) << xhtml;
  std::vector<double> ours, oursCpu, mupdf, mupdfCpu;
  for (auto _ : state) {
    const lumeno::testing::ChildRun run =
        lumeno::testing::runMeasuredChild([&] { return drawFirstAndLastPages(xhtml); });
    const lumeno::testing::ChildRun theirs = lumeno::testing::runMutool(
        {"draw", "-a", "-q", "-W", "600", "-H", "800", "-o", "/dev/null", "-F", "png", file.c_str(), "1"});
    if (run.seconds < 0 || theirs.seconds < 0) {
      state.SkipWithError(run.seconds < 0 ? "the drawing failed" : "mutool failed (is mupdf-tools installed?)");
      break;
    }
    state.SetIterationTime(run.seconds);
    ours.push_back(run.seconds);
    oursCpu.push_back(run.cpuSeconds);
    mupdf.push_back(theirs.seconds);
    mupdfCpu.push_back(theirs.cpuSeconds);
  }
  std::filesystem::remove(file);
  state.counters["lumeno_s"] = median(ours);
  state.counters["lumeno_cpu_s"] = median(oursCpu);
  state.counters["mupdf_s"] = median(mupdf);
  state.counters["mupdf_cpu_s"] = median(mupdfCpu);
}

void threeRuns(benchmark::internal::Benchmark* run) {
  run->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void FeedsAfterPreWrapTag(benchmark::State& state) {
  measure(state, feedsIn("<p style=\"white-space: pre-wrap\">", "</p>", "", state.range(0)));
}
BENCHMARK(FeedsAfterPreWrapTag)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(threeRuns);

void FeedsAfterPreLineTag(benchmark::State& state) {
  measure(state, feedsIn("<p style=\"white-space: pre-line\">", "</p>", "", state.range(0)));
}
BENCHMARK(FeedsAfterPreLineTag)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(threeRuns);

void FeedsInPre(benchmark::State& state) { measure(state, feedsIn("<pre>", "</pre>", "", state.range(0))); }
BENCHMARK(FeedsInPre)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(threeRuns);

void FeedsAfterAWord(benchmark::State& state) {
  measure(state, feedsIn("<p style=\"white-space: pre-wrap\">", "</p>", "word", state.range(0)));
}
BENCHMARK(FeedsAfterAWord)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(threeRuns);

void ApostrophesAfterElements(benchmark::State& state) { measure(state, apostrophes(state.range(0))); }
BENCHMARK(ApostrophesAfterElements)->Arg(1000)->Arg(100000)->Apply(threeRuns);

void ClassesSeparatedByReferences(benchmark::State& state) { measure(state, referencedClasses(state.range(0))); }
BENCHMARK(ClassesSeparatedByReferences)->Arg(1000)->Arg(100000)->Apply(threeRuns);

}  // namespace
