// The player's skin bitmaps, "skin/sonaro/<resource id>.png" of the program
// folder (see ui/skin_bitmap.h).
#pragma once

#include "ui/skin_bitmap.h"

namespace lumeno::sonaro {

inline const QPixmap& SkinBitmap(int id, bool magentaTransparent = false) {
  return ui::SkinBitmap("sonaro", id, magentaTransparent);
}

}  // namespace lumeno::sonaro
