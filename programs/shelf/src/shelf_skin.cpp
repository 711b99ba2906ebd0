// The shelf's fonts; see shelf_skin.h.
#include "shelf_skin.h"

#include <QScrollBar>

#include "ui/interface_font.h"

namespace lumeno::shelfapp {

// Supplies the fonts and the scroll bar style that the shelf's windows share. Sizes are in pixels,
// which ties the text to the fixed pixel layouts.
QFont ShelfFont(int pixelSize, bool bold) {
  QFont font(QString::fromLatin1(ui::kInterfaceFontFamily));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// The arrow buttons are given no height, leaving the whole length to the track, and the minimum of
// 24 pixels keeps the thumb easy to grab in very long lists.
void StyleListScrollBar(QScrollBar& bar) {
  // The bar keeps the style's width, so the rows keep theirs.
  bar.setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: #F0F0F0; margin: 0; }"
      "QScrollBar::handle:vertical { background: #C1C1C1; min-height: 24px; margin: 0 3px; border-radius: 3px; }"
      "QScrollBar::handle:vertical:hover { background: #A8A8A8; }"
      "QScrollBar::handle:vertical:pressed { background: #8A8A8A; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

}  // namespace lumeno::shelfapp
