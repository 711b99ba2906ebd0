// Posting tasks to a window's thread (window_tasks.h).
#include "ui/window_tasks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

namespace lumeno::ui {

void RunOnWindowThread(QObject* receiver, std::function<void()> task) {
  QMetaObject::invokeMethod(receiver, std::move(task), Qt::QueuedConnection);
}

std::function<void(std::function<void()>)> WindowPoster(QObject* receiver) {
  return [receiver](std::function<void()> task) { RunOnWindowThread(receiver, std::move(task)); };
}

std::function<void(std::function<void()>)> WindowTaskGate::Poster() {
  return [this](std::function<void()> task) { Post(std::move(task)); };
}

void WindowTaskGate::Post(std::function<void()> task) {
  std::lock_guard guard(lock_);
  if (open_) {
    RunOnWindowThread(receiver_, std::move(task));
  } else {
    held_.push_back(std::move(task));
  }
}

void WindowTaskGate::Open() {
  // Under the lock, so a task posted meanwhile follows the held ones.
  std::lock_guard guard(lock_);
  for (std::function<void()>& task : held_) RunOnWindowThread(receiver_, std::move(task));
  held_.clear();
  open_ = true;
}

std::function<void()> MessagePoster(QObject* receiver, int message) {
  return [receiver, message] {
    RunOnWindowThread(receiver, [receiver, message] {
      QEvent event(static_cast<QEvent::Type>(message));
      QCoreApplication::sendEvent(receiver, &event);
    });
  };
}

}  // namespace lumeno::ui
