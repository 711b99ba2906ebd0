// `CDownloadDlg`: the small modal "다운로드" dialog the order list runs
// before a download.  It merges the chosen purchase rows into the library
// on a worker (`ListQuery`), showing a progress bar and the title being
// merged, and can be cancelled; the order list then reads the records it
// collected and hands them to the library view.
//
// The dialog ends with 1 when every row was merged, 2 when cancelled and 0
// when a row could not be written.  It stops and joins its worker before
// it ends, so `getCollected` is read only after the worker is gone, and a
// cancel also cancels the store request under way.
#pragma once

#include <QDialog>
#include <memory>
#include <stop_token>
#include <thread>

#include "db/dto_list.h"
#include "db/order_record.h"
#include "shelfapp/list_query.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace lumeno::shelfapp {

class CDownloadDlg : public QDialog {
  Q_OBJECT
 public:
  enum Control : int { kIdProgress = 1081, kIdText = 1083, kIdCancel = 2 };

  explicit CDownloadDlg(QWidget* parent);
  ~CDownloadDlg() override;

  void setRows(FW::RefPtr<shelf::VantiroShelf> shelf, DTOList<OrderDTO> rows, bool expand, std::u16string item);
  // Runs the dialog; 1 when every row was merged, 2 when cancelled, 0 when
  // a row could not be written.
  int exec() override;
  void done(int result) override;
  // The records to download; read after the dialog has ended.
  const DTOList<BookDTO>& getCollected() const;
  // Why rows were not added, for the person; empty unless the dialog ended
  // with 0.  Read after the dialog has ended.
  std::u16string notWrittenText() const;

  QProgressBar* progressBar() const { return progress_; }
  QLabel* textLabel() const { return text_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void onProgress(const ListQuery::Progress& progress);
  void stopWorker();

  QLabel* text_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::unique_ptr<ListQuery> query_;
  std::stop_source stop_;
  std::thread worker_;
};

}  // namespace lumeno::shelfapp
