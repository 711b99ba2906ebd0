// The reader's skin: the bookmark ribbon of the main window (184) and its
// faint form shown while the wide view's toolbar is up (363), the left and
// right page-turn arrows with their pressed forms (367 to 370), the window
// icon (153), and the selection tool-tip's highlight, memo and search
// buttons in their normal, pressed and hover looks (521 to 529).  Magenta is
// the transparent colour of every image; edges are blended against what the
// art stands on (the page paper or the tool-tip's grey).
#include "skin_canvas.h"

namespace lumeno::skinart {
namespace {

constexpr uint32_t kTransparent = 0xFF00FF;
constexpr uint32_t kPaper = 0xFCFAF2;
constexpr uint32_t kToolTip = 0xF7F7F7;
constexpr uint32_t kRibbon = 0xD9534F;
constexpr uint32_t kRibbonFaint = 0xF0C4C2;
constexpr uint32_t kArrow = 0xA09A8C;
constexpr uint32_t kArrowPressed = 0x5A5548;
constexpr uint32_t kInk = 0x2C5282;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kButtonFace = 0xFFFFFF;
constexpr uint32_t kButtonPressed = 0xDCE6F2;
constexpr uint32_t kButtonHover = 0xEEF3FA;
constexpr uint32_t kButtonText = 0x333333;
constexpr uint32_t kButtonLine = 0xC8C8C8;

SkinImage ribbon(int id, uint32_t colour) {
  return {id, 32, 63, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kPaper);
            canvas.polygon({{6, 0}, {26, 0}, {26, 62}, {16, 50}, {6, 62}}, colour);
          }};
}

// A chevron pointing left (`left`) or right in a 16 x 34 image.
SkinImage arrow(int id, bool left, uint32_t colour) {
  return {id, 16, 34, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kPaper);
            auto x = [left](double value) { return left ? 16 - value : value; };
            canvas.polygon({{x(2), 2}, {x(6), 2}, {x(15), 17}, {x(6), 32}, {x(2), 32}, {x(11), 17}}, colour);
          }};
}

enum class Look { Normal, Pressed, Hover };

SkinImage toolTipButton(int id, const std::u16string& text, Look look) {
  return {id, 98, 29, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kToolTip);
            const uint32_t face = look == Look::Pressed ? kButtonPressed : look == Look::Hover ? kButtonHover : kButtonFace;
            canvas.roundRect(1, 1, 97, 28, 5, kButtonLine);
            canvas.roundRect(2, 2, 96, 27, 4, face);
            canvas.label(text, 2, 2, 96, 27, 13, look != Look::Normal, look == Look::Pressed ? kInk : kButtonText);
          }};
}

}  // namespace

std::vector<SkinImage> readerSkin() {
  std::vector<SkinImage> images = {
      ribbon(184, kRibbon),
      ribbon(363, kRibbonFaint),
      arrow(367, true, kArrow),
      arrow(368, true, kArrowPressed),
      arrow(369, false, kArrow),
      arrow(370, false, kArrowPressed),
      {153, 32, 32, kTransparent,
       [](Canvas& canvas) {
         canvas.setKeyEdge(kTransparent, kWhite);
         canvas.roundRect(1, 1, 31, 31, 6, kInk);
         canvas.polygon({{6, 9}, {15, 7}, {15, 25}, {6, 27}}, kWhite);
         canvas.polygon({{17, 7}, {26, 9}, {26, 27}, {17, 25}}, kWhite);
       }},
  };
  const std::u16string names[] = {u"형광펜", u"메모", u"검색"};
  for (int button = 0; button < 3; ++button) {
    images.push_back(toolTipButton(521 + button * 3, names[button], Look::Normal));
    images.push_back(toolTipButton(522 + button * 3, names[button], Look::Pressed));
    images.push_back(toolTipButton(523 + button * 3, names[button], Look::Hover));
  }
  return images;
}

}  // namespace lumeno::skinart
