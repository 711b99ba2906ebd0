// The skin-art canvas; see skin_canvas.h.
#include "skin_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/device_context.h"
#include "tavik/tavik.h"

namespace lumeno::skinart {

// Draws flat shapes into an opaque bitmap. Each shape is a yes-or-no test for a point; cover
// samples it and blend mixes the colour in by the share of hits. Labels go another way, through a
// device context straight onto the bitmap, so they skip the key colour handling in blend. Call
// setKeyEdge before the first shape, and put labels on a face already painted.
Canvas::Canvas(int width, int height, uint32_t background) : bitmap_(Bitmap::create(width, height)) {
  bitmap_->fill(0xFF000000u | background);
}

void Canvas::blend(int x, int y, uint32_t color, double coverage) {
  if (x < 0 || y < 0 || x >= width() || y >= height() || coverage <= 0) return;
  uint32_t& pixel = bitmap_->row(y)[x];
  // Runs after the zero-coverage return, so untouched pixels keep the exact key. With edge
  // 0x5B5B65, white at half coverage turns red 91 into 173, with nothing of the key mixed in.
  if (key_ && (pixel & 0xFFFFFFu) == *key_) pixel = 0xFF000000u | edge_;
  auto mix = [&](int shift) {
    const double under = (pixel >> shift) & 0xFF, over = (color >> shift) & 0xFF;
    return uint32_t(std::lround(under + (over - under) * std::min(coverage, 1.0))) << shift;
  };
  pixel = 0xFF000000u | mix(16) | mix(8) | mix(0);
}

void Canvas::cover(const std::function<bool(double, double)>& inside, uint32_t color) {
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) {
      // Samples sit at 0.125, 0.375, 0.625 and 0.875 in each direction, so a vertical edge at 26.5
      // gives pixel 26 8 hits of 16. The whole canvas is tested, however small the shape.
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      blend(x, y, color, hits / 16.0);
    }
}

void Canvas::rect(double left, double top, double right, double bottom, uint32_t color) {
  cover([&](double x, double y) { return x >= left && x < right && y >= top && y < bottom; }, color);
}

void Canvas::roundRect(double left, double top, double right, double bottom, double radius, uint32_t color) {
  cover(
      [&](double x, double y) {
        if (x < left || x >= right || y < top || y >= bottom) return false;
        // The nearest point of the rectangle shrunk by the radius; only in the corners do both
        // coordinates differ. The radius must not exceed half of either side, or clamp gets its
        // bounds reversed.
        const double cx = std::clamp(x, left + radius, right - radius);
        const double cy = std::clamp(y, top + radius, bottom - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
      },
      color);
}

void Canvas::disc(double centreX, double centreY, double radius, uint32_t color) {
  cover([&](double x, double y) { return (x - centreX) * (x - centreX) + (y - centreY) * (y - centreY) <= radius * radius; },
        color);
}

void Canvas::polygon(const std::vector<std::pair<double, double>>& points, uint32_t color) {
  // Even-odd rule over the edges.
  cover(
      [&](double x, double y) {
        bool inside = false;
        // With no points the index j wraps round, but the loop never runs and nothing is painted.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
          const auto [xi, yi] = points[i];
          const auto [xj, yj] = points[j];
          // An edge counts only if its ends lie on different sides of y, so a horizontal edge
          // never reaches the division.
          if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
      },
      color);
}

void Canvas::label(const std::u16string& text, int left, int top, int right, int bottom, int pixelSize, bool bold,
                   uint32_t color) {
  DeviceContext dc;
  dc.selectBitmap(bitmap_.get());
  dc.setTextColor(RGB(uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)));
  dc.setBkMode(TRANSPARENT);
  Qorin::TavikFactory* factory = TavikFactory_new(&dc);
  Qorin::ITavik* tavik = TavikFactory_getTavik(factory, u"NanumGothic", pixelSize, bold ? 700 : 400, 0);
  if (const Qorin::TavikMetrics* metrics = Tavik_getMetrics(tavik)) {
    const int lineHeight = metrics->ascent + metrics->descent;
    // DT_CENTER centres across only, so the top is worked out here: a box from 2 to 23 and a line
    // height of 15 start the text at 5.
    RECT rect{left, top + (bottom - top - lineHeight) / 2, right, bottom};
    Tavik_draw(tavik, text.c_str(), int32_t(text.size()), &dc, &rect, DT_CENTER);
  }
  TavikFactory_free(&factory);
  dc.selectBitmap(nullptr);
}

}  // namespace lumeno::skinart
