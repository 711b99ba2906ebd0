// `CRetrieveDlg`, the modal "조회" dialog: a moving bar while its worker
// runs a retrieval job list (retrieve_jobs.h); it closes by itself after the
// last job.  Cancel stops the list, also in the middle of a fetch.  The
// jobs' callbacks run on the worker; the dialog returns from exec only after
// the worker has ended, so what they wrote is the caller's to read then.
#pragma once

#include <QDialog>
#include <thread>

#include "platform/sync.h"
#include "sonaro/retrieve_jobs.h"

namespace lumeno::sonaro {

class CRetrieveDlg : public QDialog {
  Q_OBJECT
 public:
  // The job list is borrowed for the dialog's life.
  CRetrieveDlg(QWidget* owner, RetrieveJobList& jobs);
  ~CRetrieveDlg() override;

 public slots:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent*) override;
  bool event(QEvent* event) override;

 private:
  void work();
  void stopWorker();

  RetrieveJobList& jobs_;
  Event exit_{true, false};  // set: the worker ends between jobs
  std::thread worker_;
};

// Runs the jobs with the dialog over `owner`.
void RetrieveWithDialog(QWidget* owner, RetrieveJobList& jobs);

}  // namespace lumeno::sonaro
