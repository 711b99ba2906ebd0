// FramePacer: runs a window's drawing of work done in slices (a far move's
// progress, the idle layout's footers and slider) at most once a display
// frame, however many slices asked for it meanwhile.  A slice is shorter
// than a frame, so drawing after each one drew states nobody saw and paid
// for the drawing and a paint of the window each time; the last state a
// frame shows is what counts.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class QWidget;

namespace Qorin {

class FramePacer {
 public:
  // `draw` runs on the window's thread, in a turn of its event loop of its
  // own; `window` tells the display's frame rate.
  FramePacer(QWidget& window, std::function<void()> draw);

  // Asks for the drawing: at the next turn of the event loop when the last
  // drawing is a frame ago, else when the frame comes.  Asks made before
  // it are drawn by it.
  void Ask();
  // Whether a drawing was asked for and has not run yet.
  bool Waiting() const { return timer_.isActive(); }
  // Drops a drawing asked for (what it would draw is gone).
  void Drop() { timer_.stop(); }

 private:
  void Draw();
  // A display frame of the window's screen, in milliseconds.
  qint64 FrameMs() const;

  QWidget& window_;
  std::function<void()> draw_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 lastDrawnMs_ = -1;
};

}  // namespace Qorin
