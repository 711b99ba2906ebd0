// Store work behind a progress dialog; see store_work_progress.h.
#include "reader_app/store_work_progress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <thread>

#include "reader/store_activity.h"

namespace Qorin {

bool RunStoreWorkWithProgress(QWidget& owner, StoreActivity& activity, const std::function<bool()>& work) {
  activity.Begin();
  QProgressDialog progress(QStringLiteral("스토어와 통신하고 있습니다…"), QStringLiteral("취소"), 0, 0, &owner);
  progress.setWindowTitle(QStringLiteral("Lumeno"));
  progress.setWindowModality(Qt::ApplicationModal);
  // 취소 is pressed by a click (or Escape) only.  The keys that turn a page
  // (Return, Enter, Space) reach this box while it is up: held at a book's
  // end, one repeat would press 취소 and the next start a new question to
  // the store, over and over.
  auto* cancelButton = new QPushButton(QStringLiteral("취소"));
  cancelButton->setAutoDefault(false);
  cancelButton->setFocusPolicy(Qt::NoFocus);
  progress.setCancelButton(cancelButton);
  progress.setMinimumDuration(0);
  progress.show();
  bool working = true;
  // The dialog hides itself on a cancel, and a close of the window rejects
  // it; either way the work is cancelled and the dialog comes back until
  // the worker has returned.
  const auto cancel = [&] {
    activity.Cancel();
    if (!working) return;
    progress.setLabelText(QStringLiteral("취소하고 있습니다…"));
    progress.show();
  };
  QObject::connect(&progress, &QProgressDialog::canceled, cancel);
  QObject::connect(&progress, &QDialog::rejected, cancel);
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (activity.Total() > 0) {
      progress.setMaximum(activity.Total());
      progress.setValue(std::min(activity.Received(), activity.Total()));
    }
  });
  poll.start(100);
  bool result = false;
  std::thread worker([&] {
    result = work();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // Books handed over by other programs wait until the work is done: the
  // worker is using the current player's store context.
  loop.exec(QEventLoop::ExcludeSocketNotifiers);
  worker.join();
  working = false;
  poll.stop();
  progress.reset();
  return result;
}

}  // namespace Qorin
