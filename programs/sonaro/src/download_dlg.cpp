// The download dialog; see download_dlg.h.
#include "download_dlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>

#include "httpdown/http_down.h"
#include "platform/paths.h"
#include "sonaro/control_geometry.h"

namespace lumeno::sonaro {
namespace {
constexpr int kIdCancel = 1;
constexpr int kIdProgress = 1017;
constexpr int kIdPercent = 1016;
}  // namespace

// Carries the progress from the worker to the dialog's thread, where the widgets may be touched.
class CDownloadDlg::ProgressEvent : public QEvent {
 public:
  static inline const QEvent::Type kType = QEvent::Type(QEvent::registerEventType());
  explicit ProgressEvent(std::optional<int> percent) : QEvent(kType), percent(percent) {}
  std::optional<int> percent;  // none while the length is unknown
};

// downloader_ is built from url_, not from the parameter, which has been moved from by then; url_
// must therefore stay declared before downloader_.
CDownloadDlg::CDownloadDlg(QWidget* owner, std::u16string url, std::u16string path)
    : WorkerDialog(owner), url_(std::move(url)), path_(std::move(path)), downloader_(std::make_unique<CHttpDown>(url_)) {
  setWindowTitle(QStringLiteral("파일 다운로드"));
  setFixedSize(369, 107);
  auto* caption = new QLabel(QStringLiteral("다운로드"), this);
  caption->setGeometry(14, 12, 200, 16);
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QString::number(kIdProgress));
  progressBar_->setGeometry(14, 34, 280, 18);
  progressBar_->setRange(0, 100);
  progressBar_->setTextVisible(false);
  percentLabel_ = new QLabel(this);
  percentLabel_->setObjectName(QString::number(kIdPercent));
  percentLabel_->setGeometry(300, 34, 60, 18);
  auto* cancel = new QPushButton(QStringLiteral("취소"), this);
  cancel->setObjectName(QString::number(kIdCancel));
  cancel->setGeometry(147, 68, 75, 26);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The worker has to end here, while the downloader, the mutex and the condition variable it uses
// still exist.
CDownloadDlg::~CDownloadDlg() { stopWorker(); }

// Runs on the worker thread and touches no widget; the result goes to the dialog through
// finishFromWorker.
void CDownloadDlg::work() {
  // Without an address or a path there is nothing to do; the dialog stays
  // until the user closes it.
  if (url_.empty() || path_.empty()) return;
  goOn_ = true;
  std::error_code error;
  std::filesystem::create_directories(toNativePath(parentPath(path_)), error);
  if (!downloader_->Open()) {
    finishFromWorker(QDialog::Rejected);
    return;
  }
  const bool saved = downloader_->SaveToFile(path_, &CDownloadDlg::progress, this);
  // A transfer that completes just as the user cancels still counts as not successful.
  success_ = goOn_ && saved;
  // requestStop sets stopping_ under the same mutex, so the dialog is not finished from here once
  // a stop was asked for. The wait gives the mutex up while it lasts.
  std::unique_lock lock(mutex_);
  if (stopping_) return;
  if (success_) wake_.wait_for(lock, std::chrono::milliseconds(1000), [&] { return stopping_; });
  if (!stopping_) finishFromWorker(success_ ? QDialog::Accepted : QDialog::Rejected);
}

// Called for the transfer on the worker thread. Qt deletes the posted event after delivery;
// answering false ends the transfer.
bool CDownloadDlg::progress(void* user, int64_t total, int64_t written) {
  auto* self = static_cast<CDownloadDlg*>(user);
  QCoreApplication::postEvent(self, new ProgressEvent(DownloadPercent(written, total)));
  return self->goOn_;
}

bool CDownloadDlg::event(QEvent* event) {
  if (event->type() == ProgressEvent::kType) {
    const std::optional<int> percent = static_cast<ProgressEvent*>(event)->percent;
    if (percent) {
      progressBar_->setRange(0, 100);
      progressBar_->setValue(*percent);
      percentLabel_->setText(QStringLiteral("%1 완료").arg(*percent));
    } else {
      // A range of 0 to 0 turns the bar into Qt's busy indicator; the branch above restores 0 to
      // 100 when a percentage comes.
      progressBar_->setRange(0, 0);  // moving without a known length
    }
    return true;
  }
  return WorkerDialog::event(event);
}

// The flags are set before Cancel, so a transfer that wakes up from it already finds goOn_ false
// and the worker leaves without its final pause.
void CDownloadDlg::requestStop() {
  // "취소" and the end alike: the progress callback answers false from now
  // on, and a transfer waiting on the server fails at once.
  goOn_ = false;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  downloader_->Cancel();
}

// Blocks in the dialog's own event loop until it closes.
bool DownloadWithDialog(QWidget* owner, const std::u16string& url, const std::u16string& path) {
  CDownloadDlg dialog(owner, url, path);
  dialog.exec();
  return dialog.success();
}

}  // namespace lumeno::sonaro
