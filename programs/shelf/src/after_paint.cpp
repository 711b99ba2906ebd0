// Runs a task after the window's next frame; see after_paint.h.
#include "after_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace lumeno::shelfapp {

AfterPaint::AfterPaint(QObject* parent, std::function<void()> task) : QObject(parent), task_(std::move(task)) {}

void AfterPaint::watch(QWidget* widget) { widget->installEventFilter(this); }

void AfterPaint::arm() {
  armed_ = true;
  // A frame drawn before this change does not show it.
  painted_ = false;
}

void AfterPaint::runNow() {
  if (!armed_) return;
  armed_ = false;
  task_();
}

bool AfterPaint::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::Paint || !armed_) return false;
  painted_ = true;
  if (!queued_) {
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
      queued_ = false;
      if (painted_) runNow();
    });
  }
  return false;
}

}  // namespace lumeno::shelfapp
