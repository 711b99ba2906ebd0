// Drawing slices' work once a display frame; see frame_pacer.h.
#include "reader_app/frame_pacer.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Qorin {

namespace {
// Limits drawing to about once a display frame: Ask arms a single-shot timer, and further asks are
// absorbed until it fires and Draw runs. This rate stands in when the screen is unknown or reports
// 1 or less.
constexpr double kDefaultFrameRate = 60;
}  // namespace

FramePacer::FramePacer(QWidget& window, std::function<void()> draw) : window_(window), draw_(std::move(draw)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Draw(); });
  clock_.start();
}

qint64 FramePacer::FrameMs() const {
  const QScreen* screen = window_.screen();
  const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : kDefaultFrameRate;
  return qint64(std::floor(1000 / rate));
}

void FramePacer::Ask() {
  if (timer_.isActive()) return;
  // At 60 Hz a frame counts as 16 ms: after a draw at 100, an ask at 105 waits 11 ms.
  const qint64 due = lastDrawnMs_ < 0 ? 0 : lastDrawnMs_ + FrameMs() - clock_.elapsed();
  timer_.start(int(std::max<qint64>(due, 0)));
}

void FramePacer::Draw() {
  lastDrawnMs_ = clock_.elapsed();
  draw_();
}

}  // namespace Qorin
