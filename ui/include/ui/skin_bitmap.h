// The programs' skin bitmaps: PNGs drawn at build time by the skin-art tool
// into "skin/<program>/<resource id>.png" of the program folder, loaded once
// and kept for the run.
#pragma once

#include <QPixmap>
#include <string_view>

namespace lumeno::ui {

// The bitmap of a program's resource identifier; a null pixmap when it is
// missing.  With `magentaTransparent` the colour #FF00FF becomes transparent
// (the bitmaps drawn with a transparent colour).  UI thread only.
const QPixmap& SkinBitmap(std::string_view program, int id, bool magentaTransparent = false);

}  // namespace lumeno::ui
