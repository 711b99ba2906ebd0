// The player's plain bitmap buttons (previous, next, list, subtitles): one
// strip of equally wide images side by side, normal, pressed and, when the
// strip has a third, hover.
#pragma once

#include <QAbstractButton>

namespace lumeno::sonaro {

class StripButton : public QAbstractButton {
  Q_OBJECT
 public:
  // `images` is how many images the strip holds (2 or 3).
  StripButton(QWidget* parent, int stripId, int images);

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  int stripId_;
  int images_;
  bool hovering_ = false;
};

}  // namespace lumeno::sonaro
