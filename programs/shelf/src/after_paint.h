// `AfterPaint`: runs a task once the window has shown its next frame, for
// work the user should not wait on before seeing a change (storing a view
// choice): armed, it waits for the next paint of any watched widget and
// queues the task on a zero timer from there, so it runs on the window's
// thread after that frame is drawn and flushed.  `runNow` runs an armed
// task at once (closing the window before it painted).
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace lumeno::shelfapp {

class AfterPaint : public QObject {
 public:
  AfterPaint(QObject* parent, std::function<void()> task);

  void watch(QWidget* widget);
  // Asks for the task after the next paint; asking again before it ran
  // still runs it once.
  void arm();
  void runNow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> task_;
  bool armed_ = false;
  bool painted_ = false;
  bool queued_ = false;
};

}  // namespace lumeno::shelfapp
