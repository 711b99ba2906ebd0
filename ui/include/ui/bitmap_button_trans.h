// `CBitmapButtonTrans`: the skinned push button of the programs' dialogs.
// It draws one of its bitmaps (normal, pressed, focused, disabled and, while
// the mouse is over it, hover) at its top-left corner with one colour left
// transparent, so the dialog's background shows through the art's key
// colour (magenta unless set otherwise).  Bitmaps are given by resource id
// of a program's skin (skin_pixmap.h); 0 means none.
#pragma once

#include <QAbstractButton>
#include <string>

namespace lumeno::ui {

// The resource ids of a button's bitmaps; 0 for one not loaded.
struct ButtonBitmaps {
  int normal = 0, pressed = 0, focused = 0, disabled = 0, hover = 0;
};

// The bitmap a button shows in a state: pressed, else focused, else
// disabled, each only when loaded, else normal; while hovered a loaded
// hover bitmap replaces that choice unless the button is held down (a
// press ends the hover).
int ChooseButtonBitmap(const ButtonBitmaps& bitmaps, bool pressed, bool focused, bool disabled, bool hovered);

class CBitmapButtonTrans : public QAbstractButton {
 public:
  // `skinProgram` names the skin folder the bitmaps come from.
  CBitmapButtonTrans(QWidget* parent, std::string skinProgram);

  void LoadBitmaps(int normal, int pressed = 0, int focused = 0, int disabled = 0);
  void SetTransparentColor(QRgb colour);
  void SetHoverBitmap(int id);
  bool IsHovered() const { return hovered_; }
  // The bitmap drawn in the button's present state.
  int CurrentBitmap() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::string skinProgram_;
  ButtonBitmaps bitmaps_;
  QRgb transparent_ = 0xFF00FF;
  bool hovered_ = false;
};

}  // namespace lumeno::ui
