// Opening a generated 5 MB own-format book the way the reader does (read,
// parse, build styles, measure with the installed fonts) and paginating it
// at 600x800, reported as pages per second and time per megabyte; and the
// same open of a book of two million one-word paragraphs (26 MB, the most
// elements a book within the size budget holds), with libxml2's tree parser
// on the same text in the same run as a yardstick.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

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

struct ParagraphsFile {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "qzx-paragraphs-bench";
  std::filesystem::path document = folder / "paragraphs.qzx";
  std::string text;
  ParagraphsFile() {
    std::filesystem::create_directories(folder);
    text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<book role=\"body\"><dc:title>paragraphs</dc:title>";
    for (int i = 0; i < 2'000'000; ++i) text += "<p>문단</p>";
    text += "</book>";
    std::ofstream(document, std::ios::binary) << text;
  }
  ~ParagraphsFile() { std::filesystem::remove_all(folder); }
};

const ParagraphsFile& paragraphs() {
  static const ParagraphsFile instance;
  return instance;
}

// Opens a book as the reader does; null when that fails.
std::unique_ptr<Qorin::QzxBook> openBook(Qorin::QzxMeasureContext& context,
                                         const std::filesystem::path& document = files().document) {
  Qorin::QzxBookOpener opener;
  opener.ready = true;
  opener.bookPath = lumeno::fromNativePath(document);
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

void BM_OpenTwoMillionParagraphs(benchmark::State& state) {
  const ParagraphsFile& book = paragraphs();
  auto context = Qorin::CreateInstalledFontMeasureContext();
  for (auto _ : state) {
    std::unique_ptr<Qorin::QzxBook> opened = openBook(*context, book.document);
    if (!opened) return state.SkipWithError("open failed");
    opened->Paginate(600, 800, true, false, 0);
    state.counters["pages"] = double(opened->PageCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(book.text.size()));
}
BENCHMARK(BM_OpenTwoMillionParagraphs)->Unit(benchmark::kMillisecond);

void BM_LibXml2TreeParseTwoMillionParagraphs(benchmark::State& state) {
  const std::string& text = paragraphs().text;
  for (auto _ : state) {
    xmlDocPtr document = xmlReadMemory(text.data(), int(text.size()), "paragraphs.qzx", nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(xmlDocGetRootElement(document));
    xmlFreeDoc(document);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LibXml2TreeParseTwoMillionParagraphs)->Unit(benchmark::kMillisecond);

}  // namespace
