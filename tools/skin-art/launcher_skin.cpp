// The launcher's skin: the splash picture (bitmap 135, 400 x 211; its
// corners in the key colour RGB(8, 80, 160), which the splash cuts out of
// its window) and the window icon (128), by the resource identifiers the
// launcher loads them by.
#include <cmath>

#include "skin_canvas.h"

namespace lumeno::skinart {
namespace {

constexpr uint32_t kKey = 0x0850A0;
constexpr uint32_t kFace = 0xF6F4EF;
constexpr uint32_t kBand = 0xE3E8F0;
constexpr uint32_t kInk = 0x2C5282;
constexpr uint32_t kSubtle = 0x5A687C;
constexpr uint32_t kPaper = 0xFFFFFF;

using Points = std::vector<std::pair<double, double>>;

// A cubic curve from `from` to `to`, sampled into `points`.
void curve(Points& points, std::pair<double, double> from, std::pair<double, double> c1, std::pair<double, double> c2,
           std::pair<double, double> to) {
  for (int step = 0; step <= 16; ++step) {
    const double t = step / 16.0, u = 1 - t;
    points.emplace_back(
        u * u * u * from.first + 3 * u * u * t * c1.first + 3 * u * t * t * c2.first + t * t * t * to.first,
        u * u * u * from.second + 3 * u * u * t * c1.second + 3 * u * t * t * c2.second + t * t * t * to.second);
  }
}

// One page of an open book in the box (x, y, width, height); `side` -1 is
// the left page, 1 its mirror image about the spine.  `inset` shrinks it.
Points bookPage(double x, double y, double width, double height, double side, double inset) {
  auto at = [&](double fromSpine, double down) {
    return std::make_pair(x + width * (0.5 + side * fromSpine), y + height * down);
  };
  const double edge = 0.46 - inset;
  Points points;
  curve(points, at(0.0, 0.2 + inset), at(0.15, 0.08 + inset), at(0.35, 0.08 + inset), at(edge, 0.14 + inset));
  curve(points, at(edge, 0.86 - inset), at(0.35, 0.8 - inset), at(0.15, 0.8 - inset), at(0.0, 0.92 - inset));
  return points;
}

void drawBook(Canvas& canvas, double x, double y, double width, double height) {
  const double line = std::max(0.03, 2.5 / width);
  for (double side : {-1.0, 1.0}) {
    canvas.polygon(bookPage(x, y, width, height, side, 0), kInk);
    canvas.polygon(bookPage(x, y, width, height, side, line), kPaper);
  }
  canvas.rect(x + width * 0.5 - width * line / 2, y + height * 0.2, x + width * 0.5 + width * line / 2,
              y + height * 0.92, kInk);
}

}  // namespace

std::vector<SkinImage> launcherSkin() {
  return {
      {135, 400, 211, kKey,
       [](Canvas& canvas) {
         canvas.setKeyEdge(kKey, kFace);
         canvas.roundRect(0, 0, 400, 211, 14, kFace);
         canvas.rect(14, 176, 386, 177, kBand);
         drawBook(canvas, 36, 52, 110, 96);
         canvas.label(u"Lumeno", 150, 52, 380, 112, 44, true, kInk);
         canvas.label(u"전자책 뷰어", 150, 108, 380, 128, 14, false, kSubtle);
       }},
      {128, 32, 32, kKey,
       [](Canvas& canvas) {
         canvas.setKeyEdge(kKey, kPaper);
         drawBook(canvas, 1, 3, 30, 26);
       }},
  };
}

}  // namespace lumeno::skinart
