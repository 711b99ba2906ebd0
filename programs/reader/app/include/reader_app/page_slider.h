// The main window's page slider.  A click or drag on it asks for the page
// under the cursor (not the slider's own stepping), so the window is told
// the cursor's x in its own coordinates and moves the slider itself.
#pragma once

#include <QSlider>
#include <functional>

namespace Qorin {

class PageSlider : public QSlider {
 public:
  PageSlider(QWidget* parent, std::function<void(int windowX)> pageAsked);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  std::function<void(int)> pageAsked_;
  bool pressed_ = false;
};

}  // namespace Qorin
