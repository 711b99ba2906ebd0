// Laying out and paginating with the installed fonts at 600 x 800: a 2 MB
// chapter of mixed inline markup, a whole generated book of 40 chapters of
// 60 KB, and one paragraph of a single run with no break opportunity (1, 2
// and 4 million characters, Latin and Hangul), whose time must grow
// linearly.  Reports pages per second; parsing and styling are outside the
// timing.
#include <benchmark/benchmark.h>

#include <string>

#include "corvel/glyph_source.h"
#include "layout_test_support.h"

namespace {

// The seed appears only in the heading, so chapters of one size share the same body pattern.
std::string makeChapter(size_t bytes, int seed) {
  std::string xhtml =
      "<html><head><style>p { text-indent: 1em; margin: 0 0 .5em } .b { border: 1px solid #888; padding: 4px } "
      ".f { float: right; width: 120px }</style></head><body>\n<h1>Chapter " +
      std::to_string(seed) + "</h1>\n";
  // The size is tested before each round, so the result passes `bytes` by up to one round plus the
  // closing tags.
  for (int i = 0; xhtml.size() < bytes; ++i) {
    xhtml += "<p>\uD55C\uAD6D\uC5B4 \uBB38\uC7A5\uACFC English words in paragraph " + std::to_string(i) +
             ", with <em>emphasis</em>, <b>bold text</b> and <a href=\"ch2.xhtml#p\">a link</a> that runs on over "
             "several lines of the page so that the line breaker has real work to do.</p>\n";
    // Round 0 satisfies both this test and the next, so even a short chapter gets a bordered box,
    // a float, a list and a `pre`; both coincide again every 200 rounds.
    if (i % 25 == 0) xhtml += "<div class=\"b\"><p>A bordered note.</p><div class=\"f\">Side note</div></div>\n";
    if (i % 40 == 0) xhtml += "<ul><li>one</li><li>two</li></ul><pre>code  line\n  indented</pre>\n";
  }
  return xhtml + "</body></html>\n";
}

void layOutDocuments(benchmark::State& state, int chapters, size_t chapterBytes) {
  // Declared outside the loop because each iteration's host keeps a pointer to it.
  Qorin::TavikGlyphSource installed(nullptr);
  int64_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Qorin::LayoutFixture fixture(600, 800);
    fixture.host.glyphs = &installed;
    std::vector<std::unique_ptr<Qorin::RenderDocument>> documents;
    for (int c = 0; c < chapters; ++c) {
      // A letter and a digit keep names distinct: chapter 0 is chA0.xhtml, 27 is chB1.xhtml, 39 is
      // chN1.xhtml. The digit stays a digit up to chapter 259.
      std::u16string name = u"ch" + std::u16string(1, char16_t(u'A' + c % 26)) + char16_t(u'0' + c / 26) + u".xhtml";
      fixture.package.addFile(name, makeChapter(chapterBytes, c));
      documents.push_back(fixture.package.loadDocument(name));
    }
    fixture.host.dictionary = &fixture.package.dictionary();
    state.ResumeTiming();
    for (auto& document : documents) {
      // Built and destroyed inside the timed part, so one chapter's layout is released before the
      // next begins.
      Qorin::PageLayout layout(600, 800);
      Qorin::layoutDocument(fixture.host, *document, layout);
      pages += layout.pageCount();
    }
  }
  // `pages` sums all iterations, and kIsRate divides it by the measured time: 300 pages in 2
  // seconds report 150.
  state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}

// One paragraph holding one run of `characters` copies of `unit` (UTF-8).
void layOutUnbrokenRun(benchmark::State& state, const std::string& unit) {
  Qorin::TavikGlyphSource installed(nullptr);
  const size_t characters = size_t(state.range(0));
  int64_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Qorin::LayoutFixture fixture(600, 800);
    fixture.host.glyphs = &installed;
    std::string xhtml = "<html><body><p>";
    // Room for the whole run, so the loop appends without reallocating; a Hangul unit takes 3
    // bytes, about 12.6 MB at the largest size.
    xhtml.reserve(characters * unit.size() + 64);
    for (size_t i = 0; i < characters; ++i) xhtml += unit;
    fixture.package.addFile(u"run.xhtml", xhtml + "</p></body></html>");
    std::unique_ptr<Qorin::RenderDocument> document = fixture.package.loadDocument(u"run.xhtml");
    fixture.host.dictionary = &fixture.package.dictionary();
    state.ResumeTiming();
    Qorin::PageLayout layout(600, 800);
    Qorin::layoutDocument(fixture.host, *document, layout);
    pages += layout.pageCount();
  }
  // The fit requested by Complexity() takes its N from here, in characters rather than bytes, so
  // both scripts share one scale.
  state.SetComplexityN(int64_t(characters));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(characters));
  state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}

void LayOutUnbrokenLatinRun(benchmark::State& state) { layOutUnbrokenRun(state, "a"); }
void LayOutUnbrokenHangulRun(benchmark::State& state) { layOutUnbrokenRun(state, "\uD55C"); }

// Multiplier 2 gives 1,048,576, 2,097,152 and 4,194,304 characters; the library's default of 8
// would skip the middle size.
BENCHMARK(LayOutUnbrokenLatinRun)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 1 << 22)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(LayOutUnbrokenHangulRun)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 1 << 22)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void LayOutTwoMegabyteChapter(benchmark::State& state) { layOutDocuments(state, 1, 2 * 1024 * 1024); }
// 40 chapters of 61,440 bytes total about 2.4 MB, close to the single chapter above, but split
// into separate layouts.
void LayOutWholeBook(benchmark::State& state) { layOutDocuments(state, 40, 60 * 1024); }

BENCHMARK(LayOutTwoMegabyteChapter)->Unit(benchmark::kMillisecond);
BENCHMARK(LayOutWholeBook)->Unit(benchmark::kMillisecond);

}  // namespace
