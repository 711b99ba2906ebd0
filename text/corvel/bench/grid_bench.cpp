// Tables and boxes standing in a row, each beside MuPDF in the same run
// (measured_chapter.h): a table of 1,000, 10,000 and 100,000 rows of three
// cells as a word processor writes it (widths in inches, a paragraph in
// each cell), one of as many rows of padded cells as a statistics book
// writes it (collapsed borders, a heading spanning two rows, each year's
// cell spanning its two rows), one paragraph of 1,000, 10,000 and 100,000
// inline blocks of 25 px, one paragraph of as many words each in a span,
// and a row whose first cell holds 200, 2,000 and 20,000
// paragraphs, which goes on over the pages after it; all should grow
// linearly in their cells.  The tables' page counts are told beside
// MuPDF's at 600 x 800 and the same font size (lumeno_pages, mupdf_pages).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "measured_chapter.h"

namespace {

using Qorin::measureChapter;
using Qorin::threeChildRuns;

std::string exportedTable(int64_t rows) {
  std::string xhtml =
      "<html><head><style>table.t { width: 10.3in } td { border: 1px solid #000; padding: 0.05in } "
      "td.a { width: 1.5in } td.b { width: 4.2in } td.c { width: 4.6in } p.p { margin: 0 }</style></head><body>\n"
      "<table class=\"t\">\n";
  for (int64_t i = 0; i < rows; ++i)
    xhtml += "<tr><td class=\"a\"><p class=\"p\">Item " + std::to_string(i) +
             "</p></td><td class=\"b\"><p class=\"p\">Boils water for tea and for the washing up after supper.</p>"
             "</td><td class=\"c\"><p class=\"p\">Keep it descaled every month.</p></td></tr>\n";
  return xhtml + "</table></body></html>\n";
}

std::string paddedTable(int64_t rows) {
  std::string xhtml =
      "<html><head><style>table { border-collapse: collapse } th, td { padding: .5em }</style></head><body>\n"
      "<table>\n<thead><tr><th rowspan=\"2\">Year</th><th>Coal</th><th>Iron</th><th>Percentage</th></tr>"
      "<tr><th>tons</th><th>tons</th><th>of the whole</th></tr></thead>\n<tbody>\n";
  for (int64_t i = 0; i < rows; ++i) {
    xhtml += "<tr>";
    if (i % 2 == 0) xhtml += "<td rowspan=\"2\">" + std::to_string(1900 + i / 2) + "</td>";
    xhtml += "<td>" + std::to_string(i * 37 % 100000) + ".15</td><td>Unenumerated</td><td>" + std::to_string(i % 100) +
             ".5</td></tr>\n";
  }
  return xhtml + "</tbody></table></body></html>\n";
}

std::string tallRow(int64_t paragraphs) {
  std::string xhtml = "<html><body><table><tr><td>";
  for (int64_t i = 0; i < paragraphs; ++i)
    xhtml += "<p>Paragraph " + std::to_string(i) + " of the long cell, with a few more words to wrap.</p>\n";
  return xhtml + "</td><td><p>A short cell beside it.</p></td></tr></table></body></html>\n";
}

std::string rowOfBoxes(int64_t boxes) {
  std::string xhtml =
      "<html><head><style>a { display: inline-block; width: 25px; height: 25px; background-color: #c33 }"
      "</style></head><body><p>";
  for (int64_t i = 0; i < boxes; ++i) xhtml += "<a href=\"#n" + std::to_string(i) + "\"></a> ";
  return xhtml + "</p></body></html>\n";
}

std::string paragraphOfSpans(int64_t spans) {
  std::string xhtml = "<html><body><p>";
  for (int64_t i = 0; i < spans; ++i) xhtml += "<span>word" + std::to_string(i) + "</span> ";
  return xhtml + "</p></body></html>\n";
}

int32_t ourPages(const std::string& chapter) {
  Qorin::TavikGlyphSource installed(nullptr);
  Qorin::LayoutFixture fixture(600, 800);
  fixture.host.glyphs = &installed;
  fixture.package.addFile(u"chapter.xhtml", chapter);
  std::unique_ptr<Qorin::RenderDocument> document = fixture.package.loadDocument(u"chapter.xhtml");
  fixture.host.dictionary = &fixture.package.dictionary();
  Qorin::PageLayout layout(600, 800);
  Qorin::layoutDocument(fixture.host, *document, layout);
  return layout.pageCount();
}

// MuPDF's page count of `chapter` laid out at 600 x 800 with our default
// font size; -1 when mutool does not answer.
int32_t mupdfPages(const std::string& chapter) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string tag = std::to_string(getpid());
  const std::filesystem::path file = folder / ("corvel-grid-bench-" + tag + ".xhtml");
  const std::filesystem::path script = folder / ("corvel-grid-bench-" + tag + ".js");
  std::ofstream(file, std::ios::binary) << chapter;
  std::ofstream(script, std::ios::binary) << "var doc = new Document(scriptArgs[0]);\ndoc.layout(600, 800, " +
                                                 std::to_string(Qorin::kDefaultFontSize) +
                                                 ");\nprint(doc.countPages());\n";
  const std::string command = "mutool run '" + script.string() + "' '" + file.string() + "' 2>/dev/null";
  int32_t pages = -1;
  if (FILE* out = popen(command.c_str(), "r")) {
    if (std::fscanf(out, "%d", &pages) != 1) pages = -1;
    pclose(out);
  }
  std::filesystem::remove(file);
  std::filesystem::remove(script);
  return pages;
}

// The chapter's layout and both page counts beside MuPDF's.  Our count is
// laid out in this process, so its freed heap is handed back at once: the
// children of later benchmarks are forked from this process, and its
// resident pages would count in their peak memory.
void measureTable(benchmark::State& state, const std::string& chapter) {
  measureChapter(state, chapter);
  state.counters["lumeno_pages"] = ourPages(chapter);
  malloc_trim(0);
  state.counters["mupdf_pages"] = mupdfPages(chapter);
}

void ExportedTable(benchmark::State& state) { measureTable(state, exportedTable(state.range(0))); }
BENCHMARK(ExportedTable)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(threeChildRuns);

void PaddedTable(benchmark::State& state) { measureTable(state, paddedTable(state.range(0))); }
BENCHMARK(PaddedTable)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(threeChildRuns);

void TallRow(benchmark::State& state) { measureTable(state, tallRow(state.range(0))); }
BENCHMARK(TallRow)->Arg(200)->Arg(2000)->Arg(20000)->Apply(threeChildRuns);

void RowOfInlineBlocks(benchmark::State& state) { measureChapter(state, rowOfBoxes(state.range(0))); }
BENCHMARK(RowOfInlineBlocks)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(threeChildRuns);

void ParagraphOfSpans(benchmark::State& state) { measureChapter(state, paragraphOfSpans(state.range(0))); }
BENCHMARK(ParagraphOfSpans)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(threeChildRuns);

}  // namespace
