// The reader's note dialogs: the memo dialog's background (348) and buttons
// (close 138/335/336, cancel 163/269/270, save 342-344, modify 345-347), the
// note lists' backgrounds (196 for all notes, 320 for bookmarks only), their
// filter buttons (all 203/204/240, bookmarks 197/198/239, memos 199/200/236,
// highlights 201/202/237; the second of each is also the selected look),
// edit 205/206/238, delete 352-354, select all 355-357, and the rows' kind
// images (bookmark 332, highlight 333, memo 286).  Magenta is transparent.
#include "skin_canvas.h"

namespace lumeno::skinart {
namespace {

constexpr uint32_t kTransparent = 0xFF00FF;
constexpr uint32_t kPanel = 0xFFFFFF;
constexpr uint32_t kBand = 0x3B5B8C;
constexpr uint32_t kFrame = 0x9AA7B8;
constexpr uint32_t kTitle = 0xFFFFFF;
constexpr uint32_t kFace = 0xFFFFFF;
constexpr uint32_t kHover = 0xEEF3FA;
constexpr uint32_t kSelected = 0x3B5B8C;
constexpr uint32_t kLine = 0xC8C8C8;
constexpr uint32_t kText = 0x333333;
constexpr uint32_t kHighlight = 0xFCF9AA;
constexpr uint32_t kMemo = 0xFDD3AF;
constexpr uint32_t kRibbon = 0xD9534F;

enum class Look { Normal, Pressed, Hover };

// A dialog background: white panel, framed, with a coloured title band.
SkinImage background(int id, int width, int height, std::u16string title) {
  return {id, width, height, kPanel, [=](Canvas& canvas) {
            canvas.rect(0, 0, width, height, kFrame);
            canvas.rect(1, 1, width - 1, height - 1, kPanel);
            canvas.rect(1, 1, width - 1, 46, kBand);
            canvas.label(title, 16, 1, width - 40, 46, 15, true, kTitle);
          }};
}

// A labelled button standing on the white panel; pressed is also the
// selected look of a filter.
SkinImage button(int id, int width, int height, std::u16string text, Look look) {
  return {id, width, height, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kPanel);
            const uint32_t face = look == Look::Pressed ? kSelected : look == Look::Hover ? kHover : kFace;
            canvas.roundRect(0, 0, width, height, 4, look == Look::Pressed ? kSelected : kLine);
            canvas.roundRect(1, 1, width - 1, height - 1, 3, face);
            canvas.label(text, 1, 1, width - 1, height - 1, 12, look == Look::Pressed,
                         look == Look::Pressed ? kTitle : kText);
          }};
}

// The "X" of the close button on the title band.
SkinImage closeButton(int id, Look look) {
  return {id, 14, 14, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kBand);
            if (look != Look::Normal) canvas.roundRect(0, 0, 14, 14, 3, look == Look::Pressed ? 0x22406B : 0x5474A6);
            canvas.polygon({{3, 2}, {7, 6}, {11, 2}, {12, 3}, {8, 7}, {12, 11}, {11, 12}, {7, 8}, {3, 12}, {2, 11},
                            {6, 7}, {2, 3}},
                           kTitle);
          }};
}

// A list row's image of a note kind, 18 x 24.
SkinImage rowImage(int id, uint32_t colour, bool ribbon) {
  return {id, 18, 24, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kPanel);
            if (ribbon) {
              canvas.polygon({{4, 3}, {14, 3}, {14, 21}, {9, 16}, {4, 21}}, colour);
            } else {
              canvas.roundRect(2, 5, 16, 19, 2, kLine);
              canvas.roundRect(3, 6, 15, 18, 2, colour);
            }
          }};
}

void addButton(std::vector<SkinImage>& images, int normal, int pressed, int hover, int width, int height,
               const std::u16string& text) {
  images.push_back(button(normal, width, height, text, Look::Normal));
  images.push_back(button(pressed, width, height, text, Look::Pressed));
  images.push_back(button(hover, width, height, text, Look::Hover));
}

}  // namespace

std::vector<SkinImage> readerNotesSkin() {
  std::vector<SkinImage> images = {
      background(348, 306, 317, u"메모"),
      background(196, 326, 559, u"독서노트"),
      background(320, 326, 559, u"책갈피"),
      closeButton(138, Look::Normal),
      closeButton(335, Look::Pressed),
      closeButton(336, Look::Hover),
      rowImage(332, kRibbon, true),
      rowImage(333, kHighlight, false),
      rowImage(286, kMemo, false),
  };
  addButton(images, 163, 269, 270, 55, 30, u"취소");
  addButton(images, 342, 343, 344, 55, 30, u"저장");
  addButton(images, 345, 346, 347, 55, 30, u"수정");
  addButton(images, 203, 204, 240, 72, 30, u"전체");
  addButton(images, 197, 198, 239, 72, 30, u"책갈피");
  addButton(images, 201, 202, 237, 72, 30, u"형광펜");
  addButton(images, 199, 200, 236, 74, 30, u"메모");
  addButton(images, 205, 206, 238, 189, 30, u"편집");
  addButton(images, 352, 353, 354, 55, 30, u"삭제");
  addButton(images, 355, 356, 357, 65, 30, u"전체선택");
  return images;
}

}  // namespace lumeno::skinart
