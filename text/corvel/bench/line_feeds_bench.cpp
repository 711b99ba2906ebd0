// Line feeds white-space keeps, 1,000, 10,000 and 100,000 of them in one
// paragraph: right after a pre-wrap or a pre-line opening tag, in `pre`, and
// after a word of a pre-wrap paragraph, and 10,000,000 after a pre-wrap tag
// and in `pre` (a book of blank lines, whose memory should stay in
// proportion to its pages, as MuPDF's does), each opened through the
// EpubRender_ exports with the installed fonts at 600 x 800 (load, layout, and the
// first and last pages drawn) in a child process, beside MuPDF drawing the
// same file's first page (`mutool draw -a`) in the same run.  And the inputs
// of four smaller mends grown a hundredfold: 1,000 and 100,000 names
// `<i>John</i>’s` whose apostrophe follows an element's end, and a class
// attribute of 1,000 and 100,000 classes separated by tabs and line feeds
// written as references, a formula whose text alternative holds 1,000 and
// 300,000 raw "&" that begin no reference, and 1,000 and 10,000 words set
// letter by letter in spans, whose letters a line keeps together.  The
// columns are those of measured_against_mupdf.h;
// every one should grow linearly, and the white-space modes stay near the
// feeds after a word.
#include <benchmark/benchmark.h>

#include <string>

#include "corvel/epub_render.h"
#include "measured_against_mupdf.h"
#include "platform/device_context.h"

namespace {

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

std::string ampersandsInAltText(int64_t ampersands) {
  std::string alternative;
  for (int64_t i = 0; i < ampersands; ++i) alternative += "&a ";
  // A table the engine does not draw in a formula: the alternative is shown.
  return chapter("<p>A formula <math alttext=\"" + alternative +
                 "\"><mtable><mtr><mtd><mi>x</mi></mtd></mtr></mtable></math> in a line.</p>");
}

std::string wordsOfLetterSpans(int64_t words) {
  std::string body = "<p>";
  for (int64_t i = 0; i < words; ++i) {
    for (const char letter : std::string("letters")) body += std::string("<span>") + letter + "</span>";
    body += ' ';
  }
  return chapter(body + "</p>");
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
  Qorin::measureAgainstMupdf(state, xhtml, [&] { return drawFirstAndLastPages(xhtml); });
}

void FeedsAfterPreWrapTag(benchmark::State& state) {
  measure(state, feedsIn("<p style=\"white-space: pre-wrap\">", "</p>", "", state.range(0)));
}
BENCHMARK(FeedsAfterPreWrapTag)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(10000000)->Apply(Qorin::threeChildRuns);

void FeedsAfterPreLineTag(benchmark::State& state) {
  measure(state, feedsIn("<p style=\"white-space: pre-line\">", "</p>", "", state.range(0)));
}
BENCHMARK(FeedsAfterPreLineTag)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(Qorin::threeChildRuns);

void FeedsInPre(benchmark::State& state) { measure(state, feedsIn("<pre>", "</pre>", "", state.range(0))); }
BENCHMARK(FeedsInPre)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(10000000)->Apply(Qorin::threeChildRuns);

void FeedsAfterAWord(benchmark::State& state) {
  measure(state, feedsIn("<p style=\"white-space: pre-wrap\">", "</p>", "word", state.range(0)));
}
BENCHMARK(FeedsAfterAWord)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(Qorin::threeChildRuns);

void ApostrophesAfterElements(benchmark::State& state) { measure(state, apostrophes(state.range(0))); }
BENCHMARK(ApostrophesAfterElements)->Arg(1000)->Arg(100000)->Apply(Qorin::threeChildRuns);

void ClassesSeparatedByReferences(benchmark::State& state) { measure(state, referencedClasses(state.range(0))); }
BENCHMARK(ClassesSeparatedByReferences)->Arg(1000)->Arg(100000)->Apply(Qorin::threeChildRuns);

void AmpersandsInAFormulasAltText(benchmark::State& state) { measure(state, ampersandsInAltText(state.range(0))); }
BENCHMARK(AmpersandsInAFormulasAltText)->Arg(1000)->Arg(300000)->Apply(Qorin::threeChildRuns);

void WordsOfLetterSpans(benchmark::State& state) { measure(state, wordsOfLetterSpans(state.range(0))); }
BENCHMARK(WordsOfLetterSpans)->Arg(1000)->Arg(10000)->Apply(Qorin::threeChildRuns);

}  // namespace
