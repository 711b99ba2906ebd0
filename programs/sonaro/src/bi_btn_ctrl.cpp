// The two-state bitmap button; see bi_btn_ctrl.h.
#include "bi_btn_ctrl.h"

#include <QPainter>

#include "skin.h"

namespace lumeno::sonaro {

CBiBtnCtrl::CBiBtnCtrl(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::NoFocus); }

// Each pair gives the off image first. A click does not change the state by itself; the owner
// calls SetState.
void CBiBtnCtrl::SetBitmaps(int normalOff, int normalOn, int pressedOff, int pressedOn, int hoverOff, int hoverOn) {
  normalOff_ = normalOff;
  normalOn_ = normalOn;
  pressedOff_ = pressedOff;
  pressedOn_ = pressedOn;
  hoverOff_ = hoverOff;
  hoverOn_ = hoverOn;
  update();
}

void CBiBtnCtrl::SetState(bool on) {
  on_ = on;
  update();
}

void CBiBtnCtrl::paintEvent(QPaintEvent*) {
  // Pressed wins over hover, so a button held down under the pointer shows its pressed image.
  int id = on_ ? normalOn_ : normalOff_;
  if (isDown())
    id = on_ ? pressedOn_ : pressedOff_;
  else if (hovering_)
    id = on_ ? hoverOn_ : hoverOff_;
  if (!id) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, SkinBitmap(id, true));
}

void CBiBtnCtrl::enterEvent(QEnterEvent*) {
  // Without both hover images hovering_ stays false, and painting never picks a hover image that
  // is absent.
  if (!TracksHover() || hovering_) return;
  hovering_ = true;
  update();
}

void CBiBtnCtrl::leaveEvent(QEvent*) {
  if (!TracksHover() || !hovering_) return;
  hovering_ = false;
  update();
}

}  // namespace lumeno::sonaro
