// A modal dialog whose work runs on a worker thread (the player's download
// and retrieval dialogs).  The worker starts when the dialog is first shown.
// Before the dialog ends, and before it goes, the worker is asked to stop
// and joined, so it never touches a dialog that is gone; the worker ends
// the dialog by posting a request (finishFromWorker), never by waiting on
// the dialog, so that join cannot block against it.
#pragma once

#include <QDialog>
#include <thread>

namespace lumeno::sonaro {

class WorkerDialog : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;

 public slots:
  void done(int result) override;

 protected:
  // Runs on the worker thread.
  virtual void work() = 0;
  // Makes work() return soon; called on the dialog's thread, from any state.
  virtual void requestStop() = 0;
  // From the worker: end the dialog with `result`.
  void finishFromWorker(int result);
  // Stops and joins the worker; subclasses call it first in their
  // destructor, while what work() uses still exists.
  void stopWorker();

  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::thread worker_;
  bool stopped_ = false;
};

}  // namespace lumeno::sonaro
