// `CBiBtnCtrl`, the player's two-state bitmap button (play and pause, mute,
// play this volume only): six bitmaps, normal, pressed and hover in an off
// and an on form, drawn with magenta transparent.  Hover images are used
// only when both exist; a button without them never tracks the pointer.
#pragma once

#include <QAbstractButton>

namespace lumeno::sonaro {

class CBiBtnCtrl : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CBiBtnCtrl(QWidget* parent);

  // Resource identifiers; 0 for an absent bitmap.
  void SetBitmaps(int normalOff, int normalOn, int pressedOff = 0, int pressedOn = 0, int hoverOff = 0,
                  int hoverOn = 0);
  void SetState(bool on);
  bool GetState() const { return on_; }
  bool IsHovering() const { return hovering_; }
  bool TracksHover() const { return hoverOff_ && hoverOn_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  int normalOff_ = 0, normalOn_ = 0, pressedOff_ = 0, pressedOn_ = 0, hoverOff_ = 0, hoverOn_ = 0;
  bool on_ = false;
  bool hovering_ = false;
};

}  // namespace lumeno::sonaro
