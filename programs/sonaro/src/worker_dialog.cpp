// The dialog with a worker thread; see worker_dialog.h.
#include "worker_dialog.h"

#include <QCoreApplication>

namespace lumeno::sonaro {
namespace {

// Starts work() on a thread at the first show and joins it in done before QDialog closes. The
// worker's result travels as a posted FinishEvent, so done runs on the dialog's thread; called
// from the worker, it would join itself.
class FinishEvent : public QEvent {
 public:
  static inline const QEvent::Type kType = QEvent::Type(QEvent::registerEventType());
  explicit FinishEvent(int result) : QEvent(kType), result(result) {}
  int result;
};

}  // namespace

void WorkerDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // After the join joinable() is false again, so stopped_ is what prevents a second worker.
  if (!worker_.joinable() && !stopped_) worker_ = std::thread([this] { work(); });
}

void WorkerDialog::finishFromWorker(int result) { QCoreApplication::postEvent(this, new FinishEvent(result)); }

bool WorkerDialog::event(QEvent* event) {
  if (event->type() == FinishEvent::kType) {
    done(static_cast<FinishEvent*>(event)->result);
    return true;
  }
  return QDialog::event(event);
}

void WorkerDialog::stopWorker() {
  stopped_ = true;
  requestStop();
  if (worker_.joinable()) worker_.join();
}

void WorkerDialog::done(int result) {
  stopWorker();
  QDialog::done(result);
}

}  // namespace lumeno::sonaro
