// The launcher's update dialog, CUpdateDlg: the update server's notice page,
// a bar for the current file and one for the whole set, the result line,
// the auto-run check box and the run and exit buttons, over the update
// worker (update_worker.h) that installs the changed files.
//
// The worker's reports arrive as posted events, so it never waits on this
// window's thread; closing stops the worker (its stop event is the
// dialog's own) and joins it, which the library's cancel keeps short even
// during a stalled download.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "launcher/notice_view.h"
#include "launcher/update_worker.h"

namespace lumeno {
class AppRunEnv;
}

namespace lumeno::launcher {

inline constexpr char16_t kUpdateDoneText[] = u"Lumeno 업데이트가 완료되었습니다.";
inline constexpr char16_t kUpdateFailedText[] = u"Lumeno 업데이트중 오류가 발생했습니다.";

class CUpdateDlg : public QDialog, private UpdateWorkerReports {
  Q_OBJECT
 public:
  // Control ids.
  static constexpr int IDC_FILE_NAME = 1000;
  static constexpr int IDC_FILE_PROGRESS = 1001;
  static constexpr int IDC_ALL_PROGRESS = 1002;
  static constexpr int IDC_RUN = 1003;
  static constexpr int IDC_AUTO_RUN = 1004;
  static constexpr int IDC_NOTICE = 1005;
  static constexpr int IDC_FILE_COUNT = 1006;
  static constexpr int IDC_ALL_COUNT = 1007;
  static constexpr int IDC_RESULT = 1008;
  static constexpr int IDC_EXIT = 1009;
  // Posted by the worker when the run has ended.
  static constexpr int WM_UPDATE_DONE = 1068;

  CUpdateDlg(const AppRunEnv& env, ParvoUpdateBinding& binding, NoticeViewKind noticeKind, QWidget* parent = nullptr);
  ~CUpdateDlg() override;

  QLabel* resultLine() const { return result_; }
  QLabel* fileNameLine() const { return fileName_; }
  QProgressBar* fileBar() const { return fileBar_; }
  QProgressBar* allBar() const { return allBar_; }
  QCheckBox* autoRunBox() const { return autoRun_; }
  QPushButton* runButton() const { return run_; }
  QPushButton* exitButton() const { return exit_; }
  NoticeView* noticeView() const { return notice_; }
  // False until the worker's thread has ended.
  bool workerEnded() const { return !worker_.running(); }

  void onExit();
  void onRun();

 protected:
  void customEvent(QEvent* event) override;
  void reject() override { onExit(); }

 private:
  void onFileCount(int32_t count) override;
  void onFileStarted(int32_t index, const std::u16string& name) override;
  void onFileProgress(int32_t total, int64_t written) override;
  void onFilesDone(int32_t done) override;
  void onUpdateDone(bool ok) override;

  void onUpdateDoneMessage(bool ok);
  void showFileProgress(int32_t total, int64_t written);
  void close(int code);

  const AppRunEnv& env_;
  ParvoUpdateBinding& binding_;
  NoticeView* notice_;
  QLabel* result_;
  QLabel* fileName_;
  QLabel* fileCount_;
  QProgressBar* fileBar_;
  QLabel* allCount_;
  QProgressBar* allBar_;
  QCheckBox* autoRun_;
  QPushButton* run_;
  QPushButton* exit_;
  bool closing_ = false;
  UpdateWorker worker_;
};

}  // namespace lumeno::launcher
