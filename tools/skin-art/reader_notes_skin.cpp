// The reader's note dialogs: the memo dialog's background (348) and buttons
// (close 138/335/336, cancel 163/269/270, save 342-344, modify 345-347), the
// note lists' backgrounds (196 for all notes, 320 for bookmarks only), their
// filter buttons (all 203/204/240, bookmarks 197/198/239, memos 199/200/236,
// highlights 201/202/237; the second of each is also the selected look),
// edit 205/206/238, delete 352-354, select all 355-357, and the rows' kind
// images (bookmark 332, highlight 333, memo 286).  Magenta is transparent.
#include "reader_dialog_art.h"

namespace lumeno::skinart {
namespace {

constexpr uint32_t kTransparent = kDialogTransparent;
constexpr uint32_t kPanel = kDialogPanel;
constexpr uint32_t kBand = kDialogBand;
constexpr uint32_t kTitle = kDialogTitle;
constexpr uint32_t kLine = kDialogLine;
constexpr uint32_t kHighlight = 0xFCF9AA;
constexpr uint32_t kMemo = 0xFDD3AF;
constexpr uint32_t kRibbon = 0xD9534F;

using Look = DialogLook;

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

}  // namespace

std::vector<SkinImage> readerNotesSkin() {
  std::vector<SkinImage> images = {
      dialogBackground(348, 306, 317, u"메모"),
      dialogBackground(196, 326, 559, u"독서노트"),
      dialogBackground(320, 326, 559, u"책갈피"),
      closeButton(138, Look::Normal),
      closeButton(335, Look::Pressed),
      closeButton(336, Look::Hover),
      rowImage(332, kRibbon, true),
      rowImage(333, kHighlight, false),
      rowImage(286, kMemo, false),
  };
  addDialogButton(images, 163, 269, 270, 55, 30, u"취소");
  addDialogButton(images, 342, 343, 344, 55, 30, u"저장");
  addDialogButton(images, 345, 346, 347, 55, 30, u"수정");
  addDialogButton(images, 203, 204, 240, 72, 30, u"전체");
  addDialogButton(images, 197, 198, 239, 72, 30, u"책갈피");
  addDialogButton(images, 201, 202, 237, 72, 30, u"형광펜");
  addDialogButton(images, 199, 200, 236, 74, 30, u"메모");
  addDialogButton(images, 205, 206, 238, 189, 30, u"편집");
  addDialogButton(images, 352, 353, 354, 55, 30, u"삭제");
  addDialogButton(images, 355, 356, 357, 65, 30, u"전체선택");
  return images;
}

}  // namespace lumeno::skinart
