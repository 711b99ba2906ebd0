// Opening and paginating a large generated book at 600x800 with real fonts:
// the time to the first page (container, package and the first item laid
// out) and the time to lay out the whole book.
#include <benchmark/benchmark.h>

#include "ilvane_host/epub_file_host.h"
#include "sample_books/sample_epub.h"

namespace {

const std::string& largeBook() {
  static const std::string bytes = lumeno::samples::makeLargeEpub(100, 120);
  return bytes;
}

void BM_OpenToFirstPage(benchmark::State& state) {
  largeBook();  // made once, outside the timing
  for (auto _ : state) {
    std::string error;
    auto host = lumeno::EpubFileHost::openBytes(largeBook(), {}, &error);
    if (!host || !EpubReader_loadContent(host->reader(), u"chapter1.xhtml", nullptr, nullptr)) {
      state.SkipWithError("open failed");
      return;
    }
    benchmark::DoNotOptimize(host->drawPage(0));
  }
}
BENCHMARK(BM_OpenToFirstPage)->Unit(benchmark::kMillisecond);

void BM_WholeBook(benchmark::State& state) {
  int32_t pages = 0;
  largeBook();
  for (auto _ : state) {
    std::string error;
    auto host = lumeno::EpubFileHost::openBytes(largeBook(), {}, &error);
    if (!host || !host->loadAll()) {
      state.SkipWithError("load failed");
      return;
    }
    pages = host->pageCount();
  }
  state.counters["pages"] = pages;
  state.counters["pages/s"] =
      benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeBook)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
