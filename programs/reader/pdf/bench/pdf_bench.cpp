// The PDF player's costs over a generated 200-page book: opening it (the
// package, the document and its page count), drawing the reader's page
// (background, page), and loading and rendering one page at the reader's
// zoom beside MuPDF's own command rendering the same page at the same
// resolution ("mutool draw -s t" reports its total time for a run of
// pages; mupdf-tools is installed for this comparison only).  Both draw
// the same 40 pages from page N in turn, so no cached page helps the
// player.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pdf_test_books.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader_pdf/pdf_player.h"

namespace {

using Qorin::CPdfPlayer;

constexpr int kPages = 200;
constexpr int32_t kClientWidth = 1024;
constexpr int32_t kClientHeight = 755;
constexpr float kPagePoints = 595;  // the A5 page's height
constexpr int kRunOfPages = 40;

struct BenchBook {
  std::filesystem::path folder;
  std::filesystem::path pdf;
  std::filesystem::path book;
};

const BenchBook& Book() {
  static const BenchBook book = [] {
    BenchBook made;
    made.folder = std::filesystem::temp_directory_path() / "lumeno-reader-pdf-bench";
    std::filesystem::create_directories(made.folder);
    Qorin::pdftest::TestPdf options;
    options.pages = kPages;
    options.landscapeEveryFourth = false;
    const std::string pdf = Qorin::pdftest::MakeTestPdf(options);
    made.pdf = made.folder / "book.pdf";
    std::ofstream(made.pdf, std::ios::binary) << pdf;
    made.book = made.folder / "book.bpdf";
    Qorin::pdftest::WritePdfBook(made.book, pdf, {}, {});
    return made;
  }();
  return book;
}

std::unique_ptr<CPdfPlayer> OpenPlayer() {
  auto player = std::make_unique<CPdfPlayer>(Book().book.u16string());
  player->SetClientSize(kClientWidth, kClientHeight);
  if (!player->PrepareBook() || !player->ReadBook() || !player->BuildBook() || player->Paginate() != kPages ||
      !player->GoTo(Qorin::kGoFirstPage, 0, u""))
    return nullptr;
  return player;
}

void BM_OpenBook(benchmark::State& state) {
  Book();  // written once, outside the timing
  for (auto _ : state) {
    std::unique_ptr<CPdfPlayer> player = OpenPlayer();
    if (!player) state.SkipWithError("the book does not open");
    benchmark::DoNotOptimize(player.get());
  }
}
BENCHMARK(BM_OpenBook)->Unit(benchmark::kMillisecond);

void BM_PlayerDrawPage(benchmark::State& state) {
  std::unique_ptr<CPdfPlayer> player = OpenPlayer();
  std::unique_ptr<lumeno::Bitmap> surface = lumeno::Bitmap::create(kClientWidth, kClientHeight);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  if (!player) {
    state.SkipWithError("the book does not open");
    return;
  }
  int32_t turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    player->GoTo(Qorin::kGoPageIndex, int32_t(state.range(0)) + turn, u"");
    turn = (turn + 1) % kRunOfPages;
    state.ResumeTiming();
    player->DrawPage(&dc, RECT{0, 0, kClientWidth, kClientHeight});
  }
  state.counters["page_height_px"] = double(player->Layout().leftSize.cy);
}
BENCHMARK(BM_PlayerDrawPage)->Arg(100)->Unit(benchmark::kMillisecond);

// What "mutool draw" measures, on the player's side: selecting page N
// (loading it) and rendering the whole page at the reader's size into a
// surface of that size.
void BM_WrapRenderPage(benchmark::State& state) {
  std::unique_ptr<CPdfPlayer> player = OpenPlayer();
  if (!player) {
    state.SkipWithError("the book does not open");
    return;
  }
  const SIZE size = player->Layout().leftSize;
  std::unique_ptr<lumeno::Bitmap> surface = lumeno::Bitmap::create(size.cx, size.cy);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  Qorin::CPdfReaderWrap& wrap = *player->Wrap();
  int32_t turn = 0;
  for (auto _ : state) {
    wrap.GoToPage(int32_t(state.range(0)) + turn);
    turn = (turn + 1) % kRunOfPages;
    if (!wrap.DrawPage(&dc, size, RECT{0, 0, size.cx, size.cy}, POINT{0, 0})) state.SkipWithError("no page drawn");
  }
}
BENCHMARK(BM_WrapRenderPage)->Arg(100)->Unit(benchmark::kMillisecond);

// The mean time per page "mutool draw -s t" reports for rendering pages
// first .. first + kRunOfPages - 1 at `dpi`; negative on failure.
double MutoolPageMilliseconds(int first, float dpi) {
  char command[1024];
  snprintf(command, sizeof command, "mutool draw -s t -r %.3f '%s' %d-%d 2>&1", double(dpi), Book().pdf.c_str(),
           first + 1, first + kRunOfPages);
  FILE* output = popen(command, "r");
  if (!output) return -1;
  char line[512];
  double milliseconds = -1;
  while (fgets(line, sizeof line, output)) {
    // "total 480ms (0ms layout) / 40 pages for an average of 12ms"
    int total = 0;
    if (sscanf(line, "total %dms", &total) == 1) milliseconds = double(total) / kRunOfPages;
  }
  pclose(output);
  return milliseconds;
}

void BM_MutoolDrawPage(benchmark::State& state) {
  std::unique_ptr<CPdfPlayer> player = OpenPlayer();
  if (!player) {
    state.SkipWithError("the book does not open");
    return;
  }
  player->GoTo(Qorin::kGoPageIndex, int32_t(state.range(0)), u"");
  const float dpi = 72.0f * float(player->Layout().leftSize.cy) / kPagePoints;
  for (auto _ : state) {
    const double milliseconds = MutoolPageMilliseconds(int(state.range(0)), dpi);
    if (milliseconds < 0) {
      state.SkipWithError("mutool draw did not report a page time (is mupdf-tools installed?)");
      break;
    }
    state.SetIterationTime(milliseconds / 1000.0);
  }
  state.counters["dpi"] = double(dpi);
}
BENCHMARK(BM_MutoolDrawPage)->Arg(100)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
