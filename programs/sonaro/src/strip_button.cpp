// The strip bitmap button; see strip_button.h.
#include "strip_button.h"

#include <QPainter>

#include "skin.h"

namespace lumeno::sonaro {

// Draws one image of a horizontal strip by the button's state; enter and leave events switch the
// hover flag and ask for a repaint.
StripButton::StripButton(QWidget* parent, int stripId, int images)
    : QAbstractButton(parent), stripId_(stripId), images_(images) {
  setFocusPolicy(Qt::NoFocus);
}

void StripButton::paintEvent(QPaintEvent*) {
  const QPixmap& strip = SkinBitmap(stripId_);
  if (strip.isNull()) return;
  const int width = strip.width() / images_;
  // Pressed wins over hover. In a 90-pixel strip of 3, hover copies from x 60.
  const int image = isDown() ? 1 : (hovering_ && images_ > 2) ? 2 : 0;
  QPainter painter(this);
  painter.drawPixmap(0, 0, strip, image * width, 0, width, strip.height());
}

void StripButton::enterEvent(QEnterEvent*) {
  hovering_ = true;
  update();
}

void StripButton::leaveEvent(QEvent*) {
  hovering_ = false;
  update();
}

}  // namespace lumeno::sonaro
