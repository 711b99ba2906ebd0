// Opening a generated 5 MB own-format book the way the reader does (read,
// parse, build styles, measure with the installed fonts) and paginating it
// at 600x800, reported as pages per second and time per megabyte.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "../tests/long_book.h"
#include "platform/paths.h"
#include "xmlbook/qzx_book_opener.h"

namespace {

struct BookFiles {
  std::filesystem::path folder;
  std::filesystem::path document;
  size_t bytes = 0;
  BookFiles() {
    folder = std::filesystem::temp_directory_path() / "qzx-layout-bench";
    std::filesystem::create_directories(folder);
    document = folder / "long.qzx";
    const std::string text = Qorin::testing::LongBookDocument(5 * 1024 * 1024);
    bytes = text.size();
    std::ofstream(document, std::ios::binary) << text;
    std::ofstream(folder / "long.qzs", std::ios::binary) << Qorin::testing::LongBookStyleSheet();
  }
  ~BookFiles() { std::filesystem::remove_all(folder); }
};

const BookFiles& files() {
  static const BookFiles instance;
  return instance;
}

// Opens the generated book as the reader does; null when that fails.
std::unique_ptr<Qorin::QzxBook> openBook(Qorin::QzxMeasureContext& context) {
  Qorin::QzxBookOpener opener;
  opener.ready = true;
  opener.bookPath = lumeno::fromNativePath(files().document);
  opener.baseFont = Qorin::QzxBook().defaultFont;
  opener.lineSpace = 35;
  opener.measureContext = &context;
  if (!opener.PrepareBook() || !opener.ReadBook() || !opener.BuildBook()) return nullptr;
  return opener.TakeBook();
}

void BM_LoadMeasurePaginate(benchmark::State& state) {
  const BookFiles& book = files();
  auto context = Qorin::CreateInstalledFontMeasureContext();
  int64_t pages = 0;
  for (auto _ : state) {
    std::unique_ptr<Qorin::QzxBook> opened = openBook(*context);
    if (!opened) {
      state.SkipWithError("open failed");
      return;
    }
    opened->Paginate(600, 800, true, false, 0);
    pages += opened->PageCount();
  }
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
  state.counters["MB"] = double(book.bytes) / (1024.0 * 1024.0);
  state.counters["s/MB"] = benchmark::Counter(double(book.bytes) * double(state.iterations()) / (1024.0 * 1024.0),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadMeasurePaginate)->Unit(benchmark::kMillisecond);

// Pagination alone over the measured book, as on a window resize.
void BM_Repaginate(benchmark::State& state) {
  auto context = Qorin::CreateInstalledFontMeasureContext();
  std::unique_ptr<Qorin::QzxBook> book = openBook(*context);
  if (!book) {
    state.SkipWithError("open failed");
    return;
  }
  int64_t pages = 0;
  for (auto _ : state) {
    book->Paginate(600, 800, true, false, 0);
    pages += book->PageCount();
  }
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Repaginate)->Unit(benchmark::kMillisecond);

}  // namespace
