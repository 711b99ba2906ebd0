// The strip bitmap button; see strip_button.h.
#include "ui/strip_button.h"

#include <QPainter>
#include <string>

#include "ui/skin_pixmap.h"

namespace lumeno::ui {

// Draws a button as one image cut from a horizontal strip of equally wide images, picked afresh at
// each paint from the pin, press, check and hover state.
StripButton::StripButton(QWidget* parent, std::string_view program, int stripId, int images)
    : QAbstractButton(parent), program_(program), stripId_(stripId), images_(images) {
  setFocusPolicy(Qt::NoFocus);
}

const QPixmap& StripButton::strip() const { return SkinPixmap(program_, stripId_); }

void StripButton::pinImage(int image) {
  pinned_ = image;
  update();
}

int StripButton::shownImage() const {
  // A pinned image overrides the button's state; a negative value hands the choice back to it.
  if (pinned_ >= 0) return pinned_;
  if (isDown() || isChecked()) return 1;
  return hovering_ && images_ > 2 ? 2 : 0;
}

void StripButton::paintEvent(QPaintEvent*) {
  const QPixmap& bitmap = strip();
  if (bitmap.isNull()) return;
  // A 90-pixel strip of 3 images gives width 30, so image 2 starts at x = 60.
  const int width = bitmap.width() / images_;
  QPainter painter(this);
  painter.drawPixmap(0, 0, bitmap, shownImage() * width, 0, width, bitmap.height());
}

void StripButton::enterEvent(QEnterEvent*) {
  hovering_ = true;
  update();
}

void StripButton::leaveEvent(QEvent*) {
  hovering_ = false;
  update();
}

}  // namespace lumeno::ui
