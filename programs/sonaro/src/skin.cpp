// Loading the skin bitmaps; see skin.h.
#include "skin.h"

#include "ui/skin_pixmap.h"

namespace lumeno::sonaro {

const QPixmap& SkinBitmap(int id, bool magentaTransparent) {
  return ui::SkinPixmap("sonaro", id,
                        magentaTransparent ? std::optional<QRgb>(ui::kSkinKeyColour) : std::nullopt);
}

}  // namespace lumeno::sonaro
