// Tokenising and styling a 2 MB chapter with a 50 KB style sheet, both
// generated here: paragraphs of mixed inline markup, classes and ids, and a
// sheet of type, class, id and descendant rules with shorthands.
#include <benchmark/benchmark.h>

#include <string>

#include "memory_package.h"

namespace {

std::string makeStyleSheet(size_t bytes) {
  std::string css =
      "@font-face { font-family: 'Book'; src: url(book.ttf) }\n"
      "body { font-family: serif; margin: 0 }\np { text-indent: 1em; margin: 0 0 .5em }\n";
  for (int i = 0; css.size() < bytes; ++i) {
    std::string n = std::to_string(i);
    css += ".c" + n + " { color: #" + std::string(6, char('a' + i % 6)) + "; margin: " + std::to_string(i % 9) +
           "px 1em }\n";
    css += "div.s" + n + " p { font: italic bold 12px serif; border: 1px solid red }\n";
    css += "#id" + n + " { background: url(a.png) no-repeat #ccc; padding: 2px 4px !important }\n";
    css += "span.c" + n + ", em.c" + n + " { text-decoration: underline; font-size: 120% }\n";
  }
  return css;
}

std::string makeChapter(size_t bytes) {
  std::string xhtml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html><head><title>Chapter</title>"
      "<link rel=\"stylesheet\" href=\"style.css\"/></head>\n<body>\n";
  for (int i = 0; xhtml.size() < bytes; ++i) {
    std::string n = std::to_string(i % 400);
    xhtml += "<div class=\"s" + n + "\"><p class=\"c" + n + "\" id=\"id" + std::to_string(i) +
             "\">\uD55C\uAD6D\uC5B4 \uBB38\uC7A5\uACFC English words, <em class=\"c" + n +
             "\">emphasis</em> &amp; <span>a span</span> with   extra   spaces.\n"
             "Second sentence! Third one? <a href=\"ch2.xhtml#p" +
             n + "\">link</a><br/></p></div>\n";
  }
  return xhtml + "</body></html>\n";
}

void TokeniseAndStyleChapter(benchmark::State& state) {
  const std::string chapter = makeChapter(2 * 1024 * 1024);
  const std::string styleSheet = makeStyleSheet(50 * 1024);
  for (auto _ : state) {
    // A fresh package each time, so the style sheet is parsed again too.
    state.PauseTiming();
    Qorin::MemoryPackage package;
    package.addFile(u"style.css", styleSheet);
    package.addFile(u"chapter.xhtml", chapter);
    state.ResumeTiming();
    auto document = package.loadDocument(u"chapter.xhtml");
    benchmark::DoNotOptimize(document->nodes.size());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chapter.size()));
}
BENCHMARK(TokeniseAndStyleChapter)->Unit(benchmark::kMillisecond);

}  // namespace
