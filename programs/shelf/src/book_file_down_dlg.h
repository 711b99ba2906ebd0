// `CBookFileDownDlg`: the download strip, a dark 555 x 50 band at the
// bottom of the shelf's main window (right of its 220-pixel left column)
// shown while book files are being fetched.  Line 1 says which book of how
// many is coming, line 2 the percentage and the title, or that the queue
// is paused or getting ready; "중지" pauses, "다운로드" resumes, "취소"
// cancels the whole queue.  The queue itself (`BookFileDownQueue`) runs
// the downloads on its worker and tells the owner, the library view, every
// result on this window's thread.
#pragma once

#include <QWidget>
#include <memory>

#include "shelf/vantiro_shelf.h"
#include "shelfapp/book_file_down_queue.h"

namespace lumeno::ui {
class StripButton;
}

namespace lumeno::shelfapp {

inline constexpr int kDownStopStrip = 298;
inline constexpr int kDownResumeStrip = 299;
inline constexpr int kDownCancelStrip = 300;

class CBookFileDownDlg : public QWidget {
  Q_OBJECT
 public:
  enum Control : int { kIdStop = 1106, kIdResume = 1057, kIdCancel = 1107 };
  static constexpr int kWidth = 555;
  static constexpr int kHeight = 50;

  // A child of the main window `mainWindow`, hidden until a job comes.
  explicit CBookFileDownDlg(QWidget* mainWindow);
  ~CBookFileDownDlg() override;

  void setOwner(BookFileDownOwner* owner, const FW::RefPtr<shelf::VantiroShelf>& shelf);
  // Queues a record; false when its download id is queued already.  Shows
  // the strip when accepted.
  bool addJob(FW::RefPtr<BookDTO> record);
  bool isWaiting(int32_t downloadId) const { return queue_->isWaiting(downloadId); }

  void onStop();
  void onResume();
  void onCancel();
  // Puts the strip at the bottom of the main window.
  void place();

  BookFileDownQueue::State state() const { return queue_->state(); }
  ui::StripButton* button(int id) const;
  // The two lines as drawn (empty when nothing is drawn).
  QString lineOne() const;
  QString lineTwoPrefix() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showButtons(bool paused);

  ui::StripButton* stop_ = nullptr;
  ui::StripButton* resume_ = nullptr;
  ui::StripButton* cancel_ = nullptr;
  QFont font_;
  std::unique_ptr<BookFileDownQueue> queue_;  // last: its worker ends first
};

}  // namespace lumeno::shelfapp
