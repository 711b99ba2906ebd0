// The shelf's own window frame under a window manager.  The system's title
// bar is gone: the skinned top bar is the caption (dragged to move, double
// clicked to maximise), its caption boxes minimise, maximise or restore and
// close the window, and thin handles along the edges and corners resize it
// through the window manager.
#pragma once

#include <QObject>
#include <QWidget>
#include <array>

namespace lumeno::ui {
class StripButton;
}

namespace lumeno::shelfapp {

class WindowFrame : public QObject {
 public:
  // `captionHeight`: the top band that acts as the caption.
  WindowFrame(QWidget& window, int captionHeight);

  // Places the boxes and handles after the window's size or state changed.
  void layout();
  ui::StripButton* minimiseBox() const { return minimise_; }
  ui::StripButton* maximiseBox() const { return maximise_; }
  ui::StripButton* restoreBox() const { return restore_; }
  ui::StripButton* closeBox() const { return close_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  int captionHeight_;
  ui::StripButton* minimise_;
  ui::StripButton* maximise_;
  ui::StripButton* restore_;
  ui::StripButton* close_;
  std::array<QWidget*, 8> handles_{};
};

}  // namespace lumeno::shelfapp
