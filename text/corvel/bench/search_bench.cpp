// Search of one chapter whose words inline markup splits, of 500, 5,000 and
// 50,000 paragraphs (a 100-fold range), through the EpubRender_ exports with
// the installed fonts at 600 x 800, against MuPDF opening, laying out and
// searching the same file (`mutool run`, every page's search) in the same
// run.  lumeno_search_s is one search of the laid-out chapter, lumeno_s a
// fresh engine's load, layout and search, mupdf_s MuPDF's median; every
// column should grow linearly with the paragraphs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "testing/child_process.h"
#include "testing/median.h"

namespace {

using lumeno::testing::median;

std::string chapterOfSplitWords(int64_t paragraphs) {
  std::string xhtml = "<html><head><style>p { margin: 0 0 .3em }</style></head><body>\n";
  for (int64_t i = 0; i < paragraphs; ++i)
    xhtml += "<p>Scene " + std::to_string(i) +
             ". Oat ce<b>rea</b>l and br<span></span>ead on the table. Enter\n    <b>Lane</b> with tea.</p>\n";
  return xhtml + "</body></html>\n";
}

constexpr char kMupdfSearch[] =
    "var doc = new Document(scriptArgs[0]), hits = 0;\n"
    "for (var i = 0; i < doc.countPages(); ++i) hits += doc.loadPage(i).search(scriptArgs[1]).length;\n";

EpubRender* newEngine() {
  EpubRenderSettings settings{};
  settings.fontFamily = u"NanumMyeongjo";
  settings.fontSize = u"20px";
  settings.lineHeight = u"normal";
  settings.pageWidth = 600;
  settings.pageHeight = 800;
  return EpubRender_new(&settings);
}

void SplitWordChapter(benchmark::State& state) {
  const std::string chapter = chapterOfSplitWords(state.range(0));
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path file = folder / "corvel-search-bench.xhtml", script = folder / "corvel-search-bench.js";
  std::ofstream(file, std::ios::binary) << chapter;
  std::ofstream(script, std::ios::binary) << kMupdfSearch;
  const auto* bytes = reinterpret_cast<const uint8_t*>(chapter.data());
  std::vector<double> searches, totals, mupdf;
  int32_t hits = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    EpubRender* render = newEngine();
    hits = EpubRender_search(render, u"chapter.xhtml", bytes, uint32_t(chapter.size()), u"Enter Lane", nullptr,
                             nullptr);
    totals.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(EpubRender_search(render, u"chapter.xhtml", nullptr, 0, u"cereal", nullptr, nullptr));
    searches.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EpubRender_free(&render);
    state.SetIterationTime(totals.back());
    mupdf.push_back(lumeno::testing::runMutool({"run", script.c_str(), file.c_str(), "Enter Lane"}).seconds);
    if (mupdf.back() < 0) {
      state.SkipWithError("mutool failed (is mupdf-tools installed?)");
      break;
    }
  }
  std::filesystem::remove(file);
  std::filesystem::remove(script);
  state.counters["hits"] = hits;
  state.counters["lumeno_search_s"] = median(searches);
  state.counters["lumeno_s"] = median(totals);
  state.counters["mupdf_s"] = median(mupdf);
}
BENCHMARK(SplitWordChapter)->Arg(500)->Arg(5000)->Arg(50000)->Iterations(2)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
