// The skinned push button; see bitmap_button_trans.h.
#include "ui/bitmap_button_trans.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/skin_pixmap.h"

namespace lumeno::ui {

int ChooseButtonBitmap(const ButtonBitmaps& bitmaps, bool pressed, bool focused, bool disabled, bool hovered) {
  int chosen = bitmaps.normal;
  // A state whose bitmap is 0 falls through to the next: with normal 1, pressed 0 and focused 3, a
  // button both pressed and focused gives 3.
  if (pressed && bitmaps.pressed)
    chosen = bitmaps.pressed;
  else if (focused && bitmaps.focused)
    chosen = bitmaps.focused;
  else if (disabled && bitmaps.disabled)
    chosen = bitmaps.disabled;
  if (hovered && !pressed && bitmaps.hover) chosen = bitmaps.hover;
  return chosen;
}

CBitmapButtonTrans::CBitmapButtonTrans(QWidget* parent, std::string skinProgram)
    : QAbstractButton(parent), skinProgram_(std::move(skinProgram)) {
  setAttribute(Qt::WA_Hover);
  // Neither Tab nor a click gives focus, so the focused bitmap shows only when code sets the focus
  // itself.
  setFocusPolicy(Qt::NoFocus);
}

// Arguments left out reset their ids to 0. The hover id is untouched, so SetHoverBitmap may be
// called before or after.
void CBitmapButtonTrans::LoadBitmaps(int normal, int pressed, int focused, int disabled) {
  bitmaps_.normal = normal;
  bitmaps_.pressed = pressed;
  bitmaps_.focused = focused;
  bitmaps_.disabled = disabled;
  update();
}

void CBitmapButtonTrans::SetTransparentColor(QRgb colour) {
  transparent_ = colour;
  update();
}

void CBitmapButtonTrans::SetHoverBitmap(int id) {
  bitmaps_.hover = id;
  update();
}

int CBitmapButtonTrans::CurrentBitmap() const {
  return ChooseButtonBitmap(bitmaps_, isDown(), hasFocus(), !isEnabled(), hovered_);
}

void CBitmapButtonTrans::paintEvent(QPaintEvent*) {
  const int id = CurrentBitmap();
  // Until LoadBitmaps is called the ids are 0, and the button paints nothing.
  if (!id) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, SkinPixmap(skinProgram_, id, transparent_));
}

void CBitmapButtonTrans::enterEvent(QEnterEvent* event) {
  if (!hovered_) {
    hovered_ = true;
    update();
  }
  QAbstractButton::enterEvent(event);
}

void CBitmapButtonTrans::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// Only enterEvent sets `hovered_` again, so after a click the hover bitmap stays away until the
// mouse has left and come back.
void CBitmapButtonTrans::mousePressEvent(QMouseEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::mousePressEvent(event);
}

}  // namespace lumeno::ui
