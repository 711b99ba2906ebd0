// The shelf's fonts; see shelf_skin.h.
#include "shelf_skin.h"

#include "ui/interface_font.h"

namespace lumeno::shelfapp {

QFont ShelfFont(int pixelSize, bool bold) {
  QFont font(QString::fromLatin1(ui::kInterfaceFontFamily));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace lumeno::shelfapp
