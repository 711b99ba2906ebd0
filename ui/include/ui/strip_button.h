// The programs' plain bitmap buttons: one strip of equally wide images side
// by side, normal, pressed and, when the strip has a third, hover.  A
// checkable button shows its pressed image while checked (the shelf's
// check boxes), and a button may be pinned to one image in every state (the
// shelf's tab of the current view).
#pragma once

#include <QAbstractButton>
#include <string_view>

namespace lumeno::ui {

class StripButton : public QAbstractButton {
  Q_OBJECT
 public:
  // `images` is how many images the strip holds (2 or 3).
  StripButton(QWidget* parent, std::string_view program, int stripId, int images);

  // The image shown in every state, or -1 to follow the state.
  void pinImage(int image);
  // The image the button shows now (0 normal, 1 pressed, 2 hover).
  int shownImage() const;
  bool isHovering() const { return hovering_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  const QPixmap& strip() const;

  std::string program_;
  int stripId_;
  int images_;
  int pinned_ = -1;
  bool hovering_ = false;
};

}  // namespace lumeno::ui
