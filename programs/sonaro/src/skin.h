// The player's skin bitmaps: PNGs drawn at build time by the skin-art tool
// into "skin/sonaro/<resource id>.png" of the program folder, loaded once
// and kept for the run.
#pragma once

#include <QPixmap>

namespace lumeno::sonaro {

// The bitmap of a resource identifier; a null pixmap when it is missing.
// With `magentaTransparent` the colour #FF00FF becomes transparent (the
// two-state buttons draw their bitmaps that way).
const QPixmap& SkinBitmap(int id, bool magentaTransparent = false);

}  // namespace lumeno::sonaro
