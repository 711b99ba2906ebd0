// The programs' icons for the desktop's menus and the link handler's entry,
// 128 × 128 with a transparent surround, installed under the icon theme by
// the install rules.  Identifiers: 1 the reader, 2 the shelf, 3 the
// audio-book player, 4 the bulk downloader.
#include "skin_canvas.h"

namespace lumeno::skinart {
namespace {

constexpr int kSize = 128;
constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kPaper = 0xFBF8F0;
constexpr uint32_t kInk = 0x2B2B33;

// The rounded tile every icon stands on; what lies outside it becomes
// transparent once the picture is drawn.
void tile(Canvas& canvas, uint32_t color) {
  canvas.setKeyEdge(kKey, color);
  canvas.roundRect(4, 4, kSize - 4, kSize - 4, 24, color);
}

void clearKey(Canvas& canvas) {
  Bitmap& bitmap = canvas.bitmap();
  const uint32_t key = 0xFF000000u | kKey;
  for (int y = 0; y < bitmap.height(); ++y) {
    uint32_t* row = bitmap.row(y);
    for (int x = 0; x < bitmap.width(); ++x)
      if (row[x] == key) row[x] = 0;
  }
}

SkinImage icon(int id, uint32_t color, std::function<void(Canvas&)> picture) {
  return {id, kSize, kSize, kKey, [color, picture = std::move(picture)](Canvas& canvas) {
            tile(canvas, color);
            picture(canvas);
            clearKey(canvas);
          }};
}

// An open book: two pages meeting at the spine.
void openBook(Canvas& canvas) {
  canvas.polygon({{22, 36}, {62, 42}, {62, 98}, {22, 92}}, kPaper);
  canvas.polygon({{66, 42}, {106, 36}, {106, 92}, {66, 98}}, kPaper);
  for (int line = 0; line < 4; ++line) {
    const double y = 54 + line * 9;
    canvas.rect(30, y, 56, y + 2.5, 0xB9B3A5);
    canvas.rect(72, y, 98, y + 2.5, 0xB9B3A5);
  }
}

// Books standing on a shelf board.
void shelf(Canvas& canvas) {
  const struct {
    double left, top, right;
    uint32_t color;
  } spines[] = {{26, 34, 42, 0xF2C14E}, {44, 28, 58, kPaper}, {60, 40, 76, 0xE5735C}, {78, 32, 92, 0x9FD3C7}};
  for (const auto& spine : spines) canvas.rect(spine.left, spine.top, spine.right, 90, spine.color);
  canvas.polygon({{92, 44}, {104, 40}, {112, 88}, {100, 92}}, kPaper);
  canvas.rect(20, 90, 108, 98, kInk);
}

// Headphones over a sound wave.
void headphones(Canvas& canvas, uint32_t color) {
  canvas.disc(64, 62, 38, kPaper);
  canvas.disc(64, 62, 30, color);
  canvas.rect(20, 58, 108, 104, color);
  canvas.roundRect(22, 62, 42, 100, 8, kPaper);
  canvas.roundRect(86, 62, 106, 100, 8, kPaper);
  const double bars[] = {14, 26, 18, 30, 14};
  for (int i = 0; i < 5; ++i) {
    const double x = 49 + i * 6.5;
    canvas.rect(x, 82 - bars[i] / 2, x + 3.5, 82 + bars[i] / 2, kPaper);
  }
}

// A downward arrow into a tray.
void download(Canvas& canvas) {
  canvas.rect(56, 24, 72, 64, kPaper);
  canvas.polygon({{38, 60}, {90, 60}, {64, 88}}, kPaper);
  canvas.rect(26, 96, 102, 104, kPaper);
  canvas.rect(26, 80, 34, 104, kPaper);
  canvas.rect(94, 80, 102, 104, kPaper);
}

}  // namespace

std::vector<SkinImage> desktopIconsSkin() {
  constexpr uint32_t kReader = 0x3C6E9E, kShelf = 0x5B4A8A, kPlayer = 0x2F8F7A, kDownloader = 0xC0603A;
  return {
      icon(1, kReader, openBook),
      icon(2, kShelf, shelf),
      icon(3, kPlayer, [](Canvas& canvas) { headphones(canvas, kPlayer); }),
      icon(4, kDownloader, download),
  };
}

}  // namespace lumeno::skinart
