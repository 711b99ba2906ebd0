// The bulk downloader's skin: the skin bitmap (225, 564 x 86) every view
// of its window is painted from, and the window's big and small icons (128,
// 32 x 32; 232, 16 x 16).  The window copies these pieces out of 225 (the
// rectangles are the window's to know, fetchery's main_dlg.h):
//   title strip      (0, 0) 564 x 26, the small icon, the caption and the
//                    minimise and close boxes at x 522-542 and 542-564
//                    drawn in;
//   tab              (0, 26) 86 x 23, and the current tab (87, 26);
//   log-in banner    (174, 26) 390 x 32, the program's heading;
//   push button      (0, 58) 88 x 28, pressed (89, 58), disabled (178, 58):
//                    faces without captions, which the buttons write.
#include "skin_canvas.h"

namespace lumeno::skinart {
namespace {

constexpr uint32_t kStripTop = 0x3A6EB4;
constexpr uint32_t kStripBottom = 0x2B5C9E;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kTabFace = 0xEEF2F8;
constexpr uint32_t kTabLine = 0xB8C4D6;
constexpr uint32_t kAccent = 0x2B5C9E;
constexpr uint32_t kGreyLine = 0xC4C8CE;
constexpr uint32_t kGreyFace = 0xF0F1F3;

uint32_t mix(uint32_t from, uint32_t to, double share) {
  uint32_t result = 0;
  for (int shift : {0, 8, 16}) {
    const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
    result |= uint32_t(a + (b - a) * share + 0.5) << shift;
  }
  return result;
}

void icon(Canvas& canvas, int size, double x = 0, double y = 0);

void titleStrip(Canvas& canvas) {
  for (int row = 0; row < 26; ++row) canvas.rect(0, row, 564, row + 1, mix(kStripTop, kStripBottom, row / 25.0));
  icon(canvas, 16, 6, 5);  // the window's small icon, as a title bar shows it
  canvas.label(u"Fetchery", 26, 0, 120, 26, 13, true, kWhite);
  canvas.rect(526, 16, 538, 18, kWhite);  // minimise
  canvas.polygon({{547, 8}, {549, 8}, {553, 12}, {557, 8}, {559, 8}, {559, 10}, {555, 14}, {559, 18}, {559, 20},
                  {557, 20}, {553, 16}, {549, 20}, {547, 20}, {547, 18}, {551, 14}, {547, 10}},
                 kWhite);  // close
}

// A tab with rounded top corners standing on the strip's base line.
void tab(Canvas& canvas, int left, bool current) {
  const uint32_t face = current ? kAccent : kTabFace;
  canvas.roundRect(left, 26, left + 86, 26 + 23 + 6, 4, current ? kAccent : kTabLine);
  canvas.roundRect(left + 1, 27, left + 85, 26 + 23 + 6, 3, face);
  canvas.rect(left, 26 + 23, left + 86, 26 + 29, kWhite);  // below the tab: the next piece's background
  if (!current) canvas.rect(left, 26 + 22, left + 86, 26 + 23, kTabLine);
}

// A push button's face: a rounded frame around a face shaded from top to
// bottom.
void buttonFace(Canvas& canvas, int left, uint32_t line, uint32_t top, uint32_t bottom) {
  canvas.roundRect(left, 58, left + 88, 86, 4, line);
  for (int row = 1; row < 27; ++row) {
    const double inset = row < 3 ? 3 - row : row > 24 ? row - 24 : 0;
    canvas.rect(left + 1 + inset, 58 + row, left + 87 - inset, 58 + row + 1, mix(top, bottom, (row - 1) / 25.0));
  }
}

void skin(Canvas& canvas) {
  titleStrip(canvas);
  tab(canvas, 0, false);
  tab(canvas, 87, true);
  canvas.label(u"Vantiro 도서 일괄 다운로드", 174, 26, 564, 58, 19, true, kAccent);
  buttonFace(canvas, 0, kAccent, kWhite, kTabFace);
  buttonFace(canvas, 89, kStripBottom, kStripTop, kStripBottom);
  buttonFace(canvas, 178, kGreyLine, kGreyFace, kGreyFace);
}

// The window icon: a book under a downward arrow on the strip's blue, at
// (x, y).
void icon(Canvas& canvas, int size, double x, double y) {
  const double s = size / 32.0;
  canvas.roundRect(x, y, x + size, y + size, 5 * s, kStripBottom);
  canvas.roundRect(x + 7 * s, y + 4 * s, x + 25 * s, y + 28 * s, 2 * s, kWhite);
  canvas.rect(x + 10 * s, y + 4 * s, x + 11 * s, y + 28 * s, kTabLine);
  canvas.polygon({{x + 14 * s, y + 9 * s}, {x + 19 * s, y + 9 * s}, {x + 19 * s, y + 16 * s}, {x + 22 * s, y + 16 * s},
                  {x + 16.5 * s, y + 23 * s}, {x + 11 * s, y + 16 * s}, {x + 14 * s, y + 16 * s}},
                 kAccent);
}

}  // namespace

std::vector<SkinImage> fetcherySkin() {
  return {
      {225, 564, 86, kWhite, skin},
      {128, 32, 32, 0xFF00FF, [](Canvas& canvas) { icon(canvas, 32); }},
      {232, 16, 16, 0xFF00FF, [](Canvas& canvas) { icon(canvas, 16); }},
  };
}

}  // namespace lumeno::skinart
