// `CRetrieveDlg`, the modal "조회" dialog: a moving bar while its worker
// runs a retrieval job list (retrieve_jobs.h); it closes by itself after the
// last job.  Cancel stops the list, also in the middle of a fetch.  The
// jobs' callbacks run on the worker; the dialog returns from exec only after
// the worker has ended, so what they wrote is the caller's to read then.
#pragma once

#include "platform/sync.h"
#include "sonaro/retrieve_jobs.h"
#include "worker_dialog.h"

namespace lumeno::sonaro {

class CRetrieveDlg : public WorkerDialog {
  Q_OBJECT
 public:
  // The job list is borrowed for the dialog's life.
  CRetrieveDlg(QWidget* owner, RetrieveJobList& jobs);
  ~CRetrieveDlg() override;

 protected:
  void work() override;
  void requestStop() override;

 private:
  RetrieveJobList& jobs_;
  Event exit_{true, false};  // set: the worker ends between jobs
};

// Runs the jobs with the dialog over `owner`.
void RetrieveWithDialog(QWidget* owner, RetrieveJobList& jobs);

}  // namespace lumeno::sonaro
