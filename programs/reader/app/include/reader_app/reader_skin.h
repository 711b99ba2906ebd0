// The reader's skin bitmaps by resource id, drawn by the skin-art generator
// into "skin/reader" of the program folder; magenta is their transparent
// colour.
#pragma once

#include <QPixmap>

#include "ui/skin_pixmap.h"

namespace Qorin {

enum ReaderSkinId : int {
  IDI_LUMENO = 153,
  IDB_BOOKMARK_MARK = 184,
  IDB_BOOKMARK_MARK_FAINT = 363,
  IDB_LEFT_ARROW = 367,
  IDB_LEFT_ARROW_PRESSED = 368,
  IDB_RIGHT_ARROW = 369,
  IDB_RIGHT_ARROW_PRESSED = 370,
  // The selection tool-tip's buttons: normal, pressed and hover of each.
  IDB_TOOLTIP_HIGHLIGHT = 521,
  IDB_TOOLTIP_MEMO = 524,
  IDB_TOOLTIP_SEARCH = 527,
};

inline constexpr const char* kReaderSkin = "reader";

inline const QPixmap& ReaderSkin(int id) { return lumeno::ui::SkinPixmap(kReaderSkin, id, lumeno::ui::kSkinKeyColour); }

}  // namespace Qorin
