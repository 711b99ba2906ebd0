// Writing a reader window's picture to a PNG file (writeOpaquePng), beside
// its anchor: zlib at its default level packing the same picture's rows,
// already made 8-bit RGB and Sub-filtered -- the packing MuPDF's PNG
// writer does for `mutool draw`.  The picture stands for a page of text in
// the reader's window: a paper-coloured background with lines of small
// dark marks with grey edges, as anti-aliased glyphs leave them.
// Counters: the medians of the writer's and the anchor's times, the
// writer's over the anchor's, and the size of the file written.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/bitmap.h"
#include "platform/image_codec.h"
#include "testing/median.h"
#include "testing/scratch.h"

namespace {

using lumeno::testing::median;

constexpr int kWidth = 1024;
constexpr int kHeight = 755;

// A set of 64 glyphs, 12 x 16 pixels: each a few strokes, full ink inside,
// grey on its edges (levels 0 paper to 3 full ink).
using Glyph = std::array<std::array<uint8_t, 12>, 16>;
std::vector<Glyph> glyphSet(std::mt19937& random) {
  std::vector<Glyph> glyphs(64);
  for (Glyph& glyph : glyphs) {
    for (int stroke = 0; stroke < 3; ++stroke) {
      const bool across = random() % 2 == 0;
      const int at = 2 + int(random() % 10);
      for (int along = 1; along < (across ? 11 : 15); ++along) {
        uint8_t& core = across ? glyph[at][along] : glyph[along][at - 1];
        core = 3;
        uint8_t& edge = across ? glyph[at + 1][along] : glyph[along][at];
        edge = std::max<uint8_t>(edge, 1 + random() % 2);
      }
    }
  }
  return glyphs;
}

// Lines of text 24 pixels apart, glyphs 14 pixels apart with word spaces.
std::unique_ptr<lumeno::Bitmap> textPage() {
  auto page = lumeno::Bitmap::create(kWidth, kHeight);
  page->fill(0xFFFCFAF2);
  std::mt19937 random(75);
  const std::vector<Glyph> glyphs = glyphSet(random);
  for (int line = 120; line + 16 < kHeight - 60; line += 24) {
    for (int left = 70; left + 12 < kWidth - 70; left += 14) {
      if (random() % 7 == 0) continue;
      const Glyph& glyph = glyphs[random() % glyphs.size()];
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 12; ++x) {
          if (glyph[y][x] == 0) continue;
          const uint32_t level = 0xFC - glyph[y][x] * 0x50;
          page->row(line + y)[left + x] = 0xFF000000u | level << 16 | level << 8 | level;
        }
    }
  }
  return page;
}

// The page's rows as 8-bit RGB, each after its Sub filter byte: what the
// anchor packs.
std::vector<uint8_t> subFilteredRows(const lumeno::Bitmap& page) {
  std::vector<uint8_t> rows;
  rows.reserve(size_t(kHeight) * (kWidth * 3 + 1));
  for (int y = 0; y < kHeight; ++y) {
    rows.push_back(1);
    uint8_t previous[3] = {0, 0, 0};
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t pixel = page.row(y)[x];
      const uint8_t rgb[3] = {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
      for (int channel = 0; channel < 3; ++channel) {
        rows.push_back(uint8_t(rgb[channel] - previous[channel]));
        previous[channel] = rgb[channel];
      }
    }
  }
  return rows;
}

// The anchor: zlib at its default level; the packed size, 0 on failure.
size_t deflateAtDefaultLevel(const std::vector<uint8_t>& rows) {
  uLongf packed = compressBound(uLong(rows.size()));
  std::vector<uint8_t> out(packed);
  if (compress2(out.data(), &packed, rows.data(), uLong(rows.size()), Z_DEFAULT_COMPRESSION) != Z_OK) return 0;
  return packed;
}

template <typename Work>
double millisecondsOf(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_WindowPictureToPng(benchmark::State& state) {
  const std::unique_ptr<lumeno::Bitmap> page = textPage();
  const lumeno::testing::ScratchFolder scratch;
  const std::filesystem::path file = scratch.path() / "window.png";
  const std::vector<uint8_t> rows = subFilteredRows(*page);
  std::vector<double> writer, anchor;
  for (auto _ : state) {
    bool written = false;
    writer.push_back(
        millisecondsOf([&] { written = lumeno::writeOpaquePng(page->bits(), kWidth, kWidth, kHeight, file); }));
    size_t packed = 0;
    anchor.push_back(millisecondsOf([&] { packed = deflateAtDefaultLevel(rows); }));
    if (!written || packed == 0) {
      state.SkipWithError("writing the picture failed");
      return;
    }
    state.SetIterationTime(writer.back() / 1000);
  }
  state.counters["png_KB"] = double(std::filesystem::file_size(file)) / 1024;
  state.counters["writer_ms"] = median(writer);
  state.counters["zlib_default_ms"] = median(anchor);
  state.counters["writer_over_zlib_default"] = median(anchor) > 0 ? median(writer) / median(anchor) : 0;
}
BENCHMARK(BM_WindowPictureToPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
