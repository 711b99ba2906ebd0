// `CMigrationDlg`: the first start's import of the book files earlier
// versions left in the old book folders.  The folder import runs on a
// worker; its progress reaches the dialog as posted tasks.  A complete
// import records the migration and closes the dialog; a cancel stops the
// import at its next file and leaves the migration to be offered again.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <atomic>
#include <thread>

#include "db/ref_count.h"
#include "shelf/vantiro_shelf.h"

namespace lumeno::shelfapp {

class CMigrationDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CMigrationDlg(QWidget* owner);
  // Waits for the worker: after a cancel it ends at its next file.
  ~CMigrationDlg() override;

  void setLibrary(FW::RefPtr<shelf::VantiroShelf> shelf) { shelf_ = std::move(shelf); }
  // Starts the worker (the modal run calls it when the dialog opens).
  void startImport();

  QProgressBar* progressBar() const { return progress_; }
  QLabel* statusText() const { return status_; }
  QPushButton* cancelButton() const { return cancel_; }
  bool cancelled() const { return cancelled_; }

 protected:
  void showEvent(QShowEvent*) override;
  void reject() override { finish(2); }

 private:
  void onImportProgress(int total, int position, const QString& fileName);
  void finish(int code);

  FW::RefPtr<shelf::VantiroShelf> shelf_;
  QProgressBar* progress_;
  QLabel* status_;
  QPushButton* cancel_;
  std::atomic<bool> cancelled_{false};
  std::thread worker_;
};

}  // namespace lumeno::shelfapp
