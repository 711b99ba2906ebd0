// `CDownloadDlg`, the modal "파일 다운로드" dialog: downloads one book file
// to a path on a worker thread, with a progress bar and its percentage.  It
// ends by itself one second after a complete download (the final
// percentage stays visible that long) or at once after a failure; "취소"
// stops the transfer at once.  The file appears only when it arrived whole.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "worker_dialog.h"

class QLabel;
class QProgressBar;

namespace lumeno {
class CHttpDown;
}

namespace lumeno::sonaro {

class CDownloadDlg : public WorkerDialog {
  Q_OBJECT
 public:
  CDownloadDlg(QWidget* owner, std::u16string url, std::u16string path);
  ~CDownloadDlg() override;

  // After exec: the whole file was saved.
  bool success() const { return success_; }
  QProgressBar* progressBar() const { return progressBar_; }

  // What the worker posts after every written piece.
  class ProgressEvent;

 protected:
  void work() override;
  void requestStop() override;
  bool event(QEvent* event) override;

 private:
  static bool progress(void* user, int64_t total, int64_t written);

  std::u16string url_;
  std::u16string path_;
  std::unique_ptr<CHttpDown> downloader_;
  std::atomic<bool> goOn_{false};
  std::atomic<bool> success_{false};
  std::mutex mutex_;
  std::condition_variable wake_;  // cuts short the worker's final pause
  bool stopping_ = false;
  QProgressBar* progressBar_ = nullptr;
  QLabel* percentLabel_ = nullptr;
};

// Downloads `url` to `path` with the dialog over `owner`; true when the
// whole file was saved.
bool DownloadWithDialog(QWidget* owner, const std::u16string& url, const std::u16string& path);

}  // namespace lumeno::sonaro
