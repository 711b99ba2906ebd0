// The own-format player's drawing and its reading-position file: drawing
// a text spread of the sample book at the reader's default window size
// with the installed fonts (object by object, fonts and pictures), the hit
// test over it, and saving the reading-position file, which happens at
// every bookmark change and every close.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../tests/sample_book.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/paths.h"
#include "reader_xml/qzx_player.h"

namespace {

struct Spread {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "qzx-player-bench";
  std::unique_ptr<lumeno::Bitmap> surface = lumeno::Bitmap::create(1024, 755);
  lumeno::DeviceContext dc;
  std::unique_ptr<Qorin::CQzxPlayer> player;

  Spread() {
    std::filesystem::create_directories(folder);
    Qorin::testing::WriteSampleQzxBook(folder / "bench.qzb", 200);
    dc.selectBitmap(surface.get());
    player = std::make_unique<Qorin::CQzxPlayer>(lumeno::fromNativePath(folder / "bench.qzb"));
    player->SetDC(&dc);
    player->SetClientSize(1024, 755);
    player->SetLineSpace(20);
    player->SetTwoPageView(true);
    player->SetShowBookPage(true);
    player->SetShowPosPercent(true);
    if (!player->PrepareBook() || !player->ReadBook() || !player->BuildBook() || player->Paginate() < 4) player.reset();
  }
  ~Spread() {
    player.reset();
    std::filesystem::remove_all(folder);
  }
};

Spread& spread() {
  static Spread instance;
  return instance;
}

void BM_DrawTextSpread(benchmark::State& state) {
  Spread& s = spread();
  if (!s.player) return state.SkipWithError("the sample book did not open");
  const int32_t pages = s.player->Book()->PageCount();
  int32_t page = 1;
  for (auto _ : state) {
    s.player->GoTo(Qorin::kGoPageIndexToo, page, u"");
    s.player->DrawPage(&s.dc, RECT{0, 0, 1024, 755});
    page = page + 2 > pages ? 1 : page + 2;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("spreads");
}
BENCHMARK(BM_DrawTextSpread)->Unit(benchmark::kMillisecond);

void BM_HitTestPage(benchmark::State& state) {
  Spread& s = spread();
  if (!s.player) return state.SkipWithError("the sample book did not open");
  s.player->GoTo(Qorin::kGoFirstPage, 0, u"");
  s.player->DrawPage(&s.dc, RECT{0, 0, 1024, 755});
  int32_t y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.player->HitTestPage(POINT{700, 80 + y}));
    y = (y + 7) % 500;
  }
}
BENCHMARK(BM_HitTestPage);

void BM_SaveReadingPosition(benchmark::State& state) {
  Spread& s = spread();
  if (!s.player) return state.SkipWithError("the sample book did not open");
  for (auto _ : state) {
    s.player->GoTo(Qorin::kGoFirstPage, 0, u"");
    s.player->AddBookmark(0);  // adds, then takes away: one save each
  }
}
BENCHMARK(BM_SaveReadingPosition)->Unit(benchmark::kMicrosecond);

}  // namespace
