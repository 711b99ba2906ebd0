// The small drawing core of the skin-art generator: a canvas over a bitmap
// with the shapes the programs' flat skin art is made of (rectangles,
// rounded rectangles, anti-aliased discs and polygons, centred labels drawn
// with Tavik), and the table form each program's art takes.  Each program
// has one table source file (`<program>_skin.cpp`) listing its bitmaps by
// resource identifier; `skin-art` writes them as PNGs at build time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.h"

namespace lumeno::skinart {

// Colours are 0xRRGGBB; drawing is opaque except at anti-aliased edges.
class Canvas {
 public:
  Canvas(int width, int height, uint32_t background);
  int width() const { return bitmap_->width(); }
  int height() const { return bitmap_->height(); }
  Bitmap& bitmap() { return *bitmap_; }
  // For art whose background is a transparent key colour: edges are blended
  // against `edge` (the colour the art will stand on) instead of the key,
  // so no fringe of the key colour shows once it is made transparent.
  void setKeyEdge(uint32_t key, uint32_t edge) {
    key_ = key;
    edge_ = edge;
  }

  void rect(double left, double top, double right, double bottom, uint32_t color);
  void roundRect(double left, double top, double right, double bottom, double radius, uint32_t color);
  void disc(double centreX, double centreY, double radius, uint32_t color);
  void polygon(const std::vector<std::pair<double, double>>& points, uint32_t color);
  // A one-line label centred in the rectangle, Nanum Gothic at `pixelSize`.
  void label(const std::u16string& text, int left, int top, int right, int bottom, int pixelSize, bool bold,
             uint32_t color);

 private:
  // Blends `color` into a pixel by the covered share of it (0..1).
  void blend(int x, int y, uint32_t color, double coverage);
  // Fills every pixel by coverage, sampled 4 × 4 inside the pixel.
  void cover(const std::function<bool(double x, double y)>& inside, uint32_t color);

  std::unique_ptr<Bitmap> bitmap_;
  std::optional<uint32_t> key_;
  uint32_t edge_ = 0;
};

struct SkinImage {
  int id;  // the resource identifier the program loads it by
  int width;
  int height;
  uint32_t background;
  std::function<void(Canvas&)> draw;
};

// Each program's table.
std::vector<SkinImage> sonaroSkin();
std::vector<SkinImage> launcherSkin();
std::vector<SkinImage> readerSkin();
std::vector<SkinImage> shelfSkin();
// The shelf's order list and download strip.
std::vector<SkinImage> shelfOrderSkin();
std::vector<SkinImage> fetcherySkin();
// The reader's note dialogs, drawn into the reader's skin.
std::vector<SkinImage> readerNotesSkin();
// The reader's purchase dialogs, drawn into the reader's skin.
std::vector<SkinImage> readerPurchaseSkin();
// The reader's contents and search dialogs, drawn into the reader's skin.
std::vector<SkinImage> readerDialogsSkin();
// The reader's toolbar and its settings dialogs, drawn into the reader's skin.
std::vector<SkinImage> readerToolbarSkin();
std::vector<SkinImage> readerSettingsSkin();

}  // namespace lumeno::skinart
