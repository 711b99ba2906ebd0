// One chapter of flat paragraphs, a whole novel in one file as conversions
// make it, of 1,000, 10,000 and 50,000 paragraphs: parsed, styled and laid
// out with the installed fonts at 600 x 800, without a sibling rule and
// with "p + p", "p ~ p" and "h2 ~ p" (no h2 in the chapter: every walk
// would reach the first paragraph), against MuPDF drawing the same file's
// first page (`mutool draw -a`) in the same run.  Also formulas with a text
// alternative that an end tag other than their own closes, 1,000 to 20,000
// of them, in a file without `</math>`.  The time column is
// ours (lumeno_s); mupdf_s is MuPDF's median; both should grow linearly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corvel/glyph_source.h"
#include "layout_test_support.h"
#include "testing/child_process.h"
#include "testing/median.h"

namespace {

using lumeno::testing::median;

const char* const kRules[] = {"", "p + p { text-indent: 1.5em; margin-top: 0 }", "p ~ p { margin-top: 0 }",
                              "h2 ~ p { color: #333 }"};

std::string chapterOfParagraphs(int64_t paragraphs, const char* rule) {
  std::string xhtml = std::string("<html><head><style>p { margin: 0 0 .3em } ") + rule + "</style></head><body>\n";
  for (int64_t i = 0; i < paragraphs; ++i)
    xhtml += "<p>\u201CThat is paragraph " + std::to_string(i) + ",\u201D she said, and turned the page.</p>\n";
  return xhtml + "</body></html>\n";
}

std::string chapterOfUnendedFormulas(int64_t formulas) {
  std::string xhtml = "<html><body>\n";
  for (int64_t i = 0; i < formulas; ++i)
    xhtml += "<p>Let <math alttext=\"x sub " + std::to_string(i) +
             "\"><mtable><mtr><mtd><mi>x</mi></mtd></mtr></mtable></p></p>\n";
  return xhtml + "</body></html>\n";
}

// MuPDF drawing the file's first page in a child process; -1 when it failed.
double mupdfFirstPage(const std::filesystem::path& file) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = lumeno::testing::inChild([&] {
    // MuPDF reports what its CSS cannot read ("~") on every run.
    if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, STDERR_FILENO);
    execlp("mutool", "mutool", "draw", "-a", "-q", "-W", "600", "-H", "800", "-o", "/dev/null", "-F", "png",
           file.c_str(), "1", static_cast<char*>(nullptr));
    return 127;
  });
  if (pid < 0 || lumeno::testing::exitStatus(pid) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void measureChapter(benchmark::State& state, const std::string& chapter, const std::string& stem) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / (stem + ".xhtml");
  std::ofstream(file, std::ios::binary) << chapter;
  Qorin::TavikGlyphSource installed(nullptr);
  std::vector<double> ours, mupdf;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Qorin::LayoutFixture fixture(600, 800);
    fixture.host.glyphs = &installed;
    fixture.package.addFile(u"chapter.xhtml", chapter);
    std::unique_ptr<Qorin::RenderDocument> document = fixture.package.loadDocument(u"chapter.xhtml");
    fixture.host.dictionary = &fixture.package.dictionary();
    Qorin::PageLayout layout(600, 800);
    Qorin::layoutDocument(fixture.host, *document, layout);
    benchmark::DoNotOptimize(layout.pageCount());
    ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(ours.back());
    mupdf.push_back(mupdfFirstPage(file));
    if (mupdf.back() < 0) {
      state.SkipWithError("mutool failed (is mupdf-tools installed?)");
      break;
    }
  }
  std::filesystem::remove(file);
  state.counters["lumeno_s"] = median(ours);
  state.counters["mupdf_s"] = median(mupdf);
  state.counters["ratio"] = median(mupdf) > 0 ? median(ours) / median(mupdf) : 0;
}

void FlatParagraphs(benchmark::State& state) {
  const int64_t paragraphs = state.range(0);
  const char* rule = kRules[state.range(1)];
  state.SetLabel(*rule ? std::string(rule, std::string_view(rule).find(" {")) : "no sibling rule");
  measureChapter(state, chapterOfParagraphs(paragraphs, rule), "corvel-sibling-bench");
  state.SetComplexityN(paragraphs);
}
BENCHMARK(FlatParagraphs)
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1, 2, 3}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void UnendedFormulas(benchmark::State& state) {
  measureChapter(state, chapterOfUnendedFormulas(state.range(0)), "corvel-formula-bench");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(UnendedFormulas)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
