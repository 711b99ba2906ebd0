// The reader's toolbar: its backgrounds (136 normal, 220 for the wide view),
// the logo (141), the window buttons (minimise 139/337/338, maximise
// 140/339/340, restore 364/365/366; close is the note dialogs' 138/335/336,
// drawn for the same dark band), the command buttons in their normal,
// pressed and hover looks (library 145, contents 143, search 147, scraps
// 146, single page 144 and two pages 155, settings 148, bookmark 142, wide
// view 149, device copy 392, with their pressed and hover ids) and the
// narrow forms of search, settings and bookmark (298, 301, 295) the compact
// window uses.  The dark band across the top carries the window buttons;
// the lighter band below the command buttons.  Magenta is transparent.
#include "skin_canvas.h"

namespace lumeno::skinart {
namespace {

constexpr uint32_t kTransparent = 0xFF00FF;
constexpr uint32_t kBand = 0x3B5B8C;
constexpr uint32_t kBandPressed = 0x22406B;
constexpr uint32_t kBandHover = 0x5474A6;
constexpr uint32_t kShelf = 0xF3F1EA;
constexpr uint32_t kShelfLine = 0xD4D0C4;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFace = 0xFFFFFF;
constexpr uint32_t kPressed = 0x3B5B8C;
constexpr uint32_t kHover = 0xEEF3FA;
constexpr uint32_t kLine = 0xC0BCB0;
constexpr uint32_t kText = 0x333333;

enum class Look { Normal, Pressed, Hover };

constexpr int kArtWidth = 1024;
constexpr int kBandBottom = 40;

// The toolbar is as wide as the window; the art is stretched, so it is made
// of horizontal bands only.
SkinImage background(int id, int height, bool wide) {
  return {id, kArtWidth, height, kShelf, [=](Canvas& canvas) {
            canvas.rect(0, 0, kArtWidth, wide ? height : kBandBottom, kBand);
            if (!wide) canvas.rect(0, height - 1, kArtWidth, height, kShelfLine);
          }};
}

// A 14 x 14 window button on the dark band, its glyph drawn by `glyph`.
SkinImage windowButton(int id, Look look, std::function<void(Canvas&)> glyph) {
  return {id, 14, 14, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kBand);
            if (look != Look::Normal) canvas.roundRect(0, 0, 14, 14, 3, look == Look::Pressed ? kBandPressed : kBandHover);
            glyph(canvas);
          }};
}

void minimiseGlyph(Canvas& canvas) { canvas.rect(3, 9, 11, 11, kWhite); }

void maximiseGlyph(Canvas& canvas) {
  canvas.rect(2, 2, 12, 12, kWhite);
  canvas.rect(3, 5, 11, 11, kBand);
}

void restoreGlyph(Canvas& canvas) {
  canvas.rect(5, 2, 12, 9, kWhite);
  canvas.rect(6, 4, 11, 8, kBand);
  canvas.rect(2, 5, 9, 12, kWhite);
  canvas.rect(3, 7, 8, 11, kBand);
}

uint32_t faceOf(Look look) { return look == Look::Pressed ? kPressed : look == Look::Hover ? kHover : kFace; }
uint32_t inkOf(Look look) { return look == Look::Pressed ? kWhite : kText; }

// A labelled command button standing on the lighter band.
SkinImage commandButton(int id, int width, std::u16string text, Look look) {
  return {id, width, 30, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kShelf);
            canvas.roundRect(0, 0, width, 30, 4, look == Look::Pressed ? kPressed : kLine);
            canvas.roundRect(1, 1, width - 1, 29, 3, faceOf(look));
            canvas.label(text, 1, 1, width - 1, 29, 12, look == Look::Pressed, inkOf(look));
          }};
}

// A 30 x 30 icon button on the lighter band.
SkinImage iconButton(int id, Look look, std::function<void(Canvas&, uint32_t ink, uint32_t face)> icon) {
  return {id, 30, 30, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kShelf);
            canvas.roundRect(0, 0, 30, 30, 4, look == Look::Pressed ? kPressed : kLine);
            canvas.roundRect(1, 1, 29, 29, 3, faceOf(look));
            icon(canvas, inkOf(look), faceOf(look));
          }};
}

// A page with corner arrows pointing outwards: the page fills the screen.
void wideIcon(Canvas& canvas, uint32_t ink, uint32_t face) {
  canvas.polygon({{6, 6}, {13, 6}, {6, 13}}, ink);
  canvas.polygon({{24, 6}, {24, 13}, {17, 6}}, ink);
  canvas.polygon({{6, 24}, {6, 17}, {13, 24}}, ink);
  canvas.polygon({{24, 24}, {17, 24}, {24, 17}}, ink);
  canvas.rect(8, 8, 22, 22, ink);
  canvas.rect(10, 10, 20, 20, face);
}

void searchIcon(Canvas& canvas, uint32_t ink, uint32_t face) {
  canvas.disc(13, 13, 7, ink);
  canvas.disc(13, 13, 5, face);
  canvas.polygon({{17, 19}, {19, 17}, {24, 22}, {22, 24}}, ink);
}

void settingsIcon(Canvas& canvas, uint32_t ink, uint32_t face) {
  for (int tooth = 0; tooth < 4; ++tooth) {
    const double x = tooth % 2 ? 15 : (tooth == 0 ? 6 : 24);
    const double y = tooth % 2 ? (tooth == 1 ? 6 : 24) : 15;
    canvas.disc(x, y, 3, ink);
  }
  canvas.disc(15, 15, 8, ink);
  canvas.disc(15, 15, 3, face);
}

void bookmarkIcon(Canvas& canvas, uint32_t ink, uint32_t) {
  canvas.polygon({{10, 6}, {20, 6}, {20, 24}, {15, 19}, {10, 24}}, ink);
}

void addLooks(std::vector<SkinImage>& images, int normal, int pressed, int hover,
              const std::function<SkinImage(int, Look)>& make) {
  images.push_back(make(normal, Look::Normal));
  images.push_back(make(pressed, Look::Pressed));
  images.push_back(make(hover, Look::Hover));
}

void addCommand(std::vector<SkinImage>& images, int normal, int pressed, int hover, int width, const std::u16string& text) {
  addLooks(images, normal, pressed, hover, [&](int id, Look look) { return commandButton(id, width, text, look); });
}

}  // namespace

std::vector<SkinImage> readerToolbarSkin() {
  std::vector<SkinImage> images = {
      background(136, 88, false),
      background(220, 51, true),
      {141, 116, 36, kBand,
       [](Canvas& canvas) {
         canvas.polygon({{12, 10}, {19, 8}, {19, 27}, {12, 29}}, kWhite);
         canvas.polygon({{21, 8}, {28, 10}, {28, 29}, {21, 27}}, kWhite);
         canvas.label(u"Vantiro", 32, 2, 112, 34, 17, true, kWhite);
       }},
  };
  addLooks(images, 139, 337, 338, [](int id, Look look) { return windowButton(id, look, minimiseGlyph); });
  addLooks(images, 140, 339, 340, [](int id, Look look) { return windowButton(id, look, maximiseGlyph); });
  addLooks(images, 364, 365, 366, [](int id, Look look) { return windowButton(id, look, restoreGlyph); });
  addCommand(images, 145, 241, 242, 80, u"내서재");
  addCommand(images, 392, 393, 394, 80, u"W618 복사");
  addCommand(images, 143, 221, 222, 70, u"목차");
  addCommand(images, 147, 231, 232, 70, u"검색");
  addCommand(images, 146, 229, 230, 80, u"스크랩");
  addCommand(images, 144, 271, 272, 95, u"한면보기");
  addCommand(images, 155, 273, 274, 95, u"두면보기");
  addCommand(images, 148, 233, 234, 70, u"설정");
  addCommand(images, 142, 227, 228, 70, u"책갈피");
  addLooks(images, 149, 277, 278, [](int id, Look look) { return iconButton(id, look, wideIcon); });
  addLooks(images, 298, 299, 300, [](int id, Look look) { return iconButton(id, look, searchIcon); });
  addLooks(images, 301, 302, 303, [](int id, Look look) { return iconButton(id, look, settingsIcon); });
  addLooks(images, 295, 296, 297, [](int id, Look look) { return iconButton(id, look, bookmarkIcon); });
  return images;
}

}  // namespace lumeno::skinart
