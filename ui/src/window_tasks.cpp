// Posting tasks to a window's thread (window_tasks.h).
#include "ui/window_tasks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

namespace lumeno::ui {

// Hands work to the thread the receiver lives in. The queued connection defers the task to that
// thread's event loop, even when the caller is already on it.
void RunOnWindowThread(QObject* receiver, std::function<void()> task) {
  QMetaObject::invokeMethod(receiver, std::move(task), Qt::QueuedConnection);
}

std::function<void(std::function<void()>)> WindowPoster(QObject* receiver) {
  return [receiver](std::function<void()> task) { RunOnWindowThread(receiver, std::move(task)); };
}

std::function<void()> MessagePoster(QObject* receiver, int message) {
  return [receiver, message] {
    RunOnWindowThread(receiver, [receiver, message] {
      // sendEvent returns only after delivery, so the event can live on the stack.
      QEvent event(static_cast<QEvent::Type>(message));
      QCoreApplication::sendEvent(receiver, &event);
    });
  };
}

}  // namespace lumeno::ui
