// What drawing an image book's page costs, for pages the size of a scanned
// book page (1200 x 1800) on a 1600 x 1000 window:
//   DecodePage     one page file (PNG) decoded;
//   ComposeSpread  two decoded pages composed into a spread (once per page turn);
//   ScrollRedraw   a redraw after scrolling or zooming: placement and the
//                  halftone stretch of the kept spread onto the page bitmap.
#include <benchmark/benchmark.h>

#include "imagebook/image_page_drawing.h"
#include "platform/device_context.h"
#include "platform/image_codec.h"

namespace {

using namespace Qorin;

std::unique_ptr<lumeno::Bitmap> ScannedPage(COLORREF color) {
  auto page = lumeno::Bitmap::create(1200, 1800);
  page->fill(lumeno::pixelOf(color));
  lumeno::DeviceContext dc;
  dc.selectBitmap(page.get());
  for (int y = 100; y < 1700; y += 40) dc.fillRect(RECT{100, y, 1100, y + 20}, RGB(30, 30, 30));  // lines of "text"
  return page;
}

void DecodePage(benchmark::State& state) {
  const std::string png = *lumeno::encodePng(*ScannedPage(RGB(250, 248, 240)));
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  for (auto _ : state) benchmark::DoNotOptimize(lumeno::decodeImage(bytes));
}
BENCHMARK(DecodePage)->Unit(benchmark::kMillisecond);

void ComposeSpreadOfTwoPages(benchmark::State& state) {
  const auto leftPicture = ScannedPage(RGB(250, 248, 240)), rightPicture = ScannedPage(RGB(240, 248, 250));
  const SpreadPage left{leftPicture.get(), SIZE{1200, 1800}, SIZE{1200, 1800}};
  const SpreadPage right{rightPicture.get(), SIZE{1200, 1800}, SIZE{1200, 1800}};
  for (auto _ : state) benchmark::DoNotOptimize(ComposeSpread(left, &right, true));
}
BENCHMARK(ComposeSpreadOfTwoPages)->Unit(benchmark::kMillisecond);

void ScrollRedraw(benchmark::State& state) {
  const auto leftPicture = ScannedPage(RGB(250, 248, 240)), rightPicture = ScannedPage(RGB(240, 248, 250));
  const SpreadPage left{leftPicture.get(), SIZE{1200, 1800}, SIZE{1200, 1800}};
  const SpreadPage right{rightPicture.get(), SIZE{1200, 1800}, SIZE{1200, 1800}};
  const auto spread = ComposeSpread(left, &right, true);
  auto target = lumeno::Bitmap::create(1600, 1000);
  lumeno::DeviceContext dc;
  dc.selectBitmap(target.get());
  dc.setStretchBltMode(HALFTONE);
  int32_t offset = 0;
  for (auto _ : state) {
    const ImagePlacement place = PlaceComposedPage(SIZE{spread->width(), spread->height()}, SIZE{1600, 1000}, 0.8,
                                                   offset, offset, false, 0, 0);
    dc.stretchBlt(place.destination, *spread, place.source);
    offset = (offset + 37) % 800;
  }
}
BENCHMARK(ScrollRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
