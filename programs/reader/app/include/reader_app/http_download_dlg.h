// CHttpDownloadDlg: the reader's modal dialog that downloads one file into
// a given path and shows how it goes: the status line, a progress bar, the
// amount copied with the time left, the rate, and the percentage in the
// caption.  The transfer (HttpFileDownload) runs on the dialog's worker
// thread; it reaches the dialog only through tasks posted to the dialog's
// thread, and the dialog joins it before it goes.  Cancel (the button, Esc
// or closing the window) asks the transfer to stop and waits for it to
// report back; the partial file is removed.
//
// The result is Accepted when the whole file arrived.  A failure has been
// shown in a message box when the dialog ends; a cancel shows nothing.  A
// server that asks for a log-in gets the user's name and password and the
// request again; declining ends the dialog as cancelled.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <string>
#include <thread>

#include "reader/http_file_download.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace Qorin {

class CHttpDownloadDlg : public QDialog {
 public:
  // Control ids of the dialog template.
  static constexpr int IDC_PROGRESS = 1082;
  static constexpr int IDC_TIMELEFT = 1089;
  static constexpr int IDC_TRANSFER_RATE = 1090;
  static constexpr int IDC_STATUS = 1091;
  static constexpr int IDC_FILESTATUS = 1092;
  static constexpr int IDC_ANIMATE1 = 1093;

  // Shows a message box text (the program decides how).
  using MessageBox = std::function<void(const std::u16string& text)>;
  // Asks for a name and password; false when the user declined.
  using AskCredentials = std::function<bool(std::u16string& user, std::u16string& password)>;

  CHttpDownloadDlg(MessageBox showError, AskCredentials askCredentials, QWidget* parent = nullptr);
  ~CHttpDownloadDlg() override;

  std::u16string url;
  std::u16string targetPath;
  std::u16string userName;
  std::u16string password;

  // Runs the dialog modally; QDialog::Accepted when the file arrived.
  int exec() override;

  // The transfer's state for tests: the status line text.
  QString StatusText() const;

 protected:
  void reject() override;  // the cancel button, Esc and closing the window

 private:
  void StartWorker();
  void OnStatus(int32_t textId, const std::u16string& argument);
  void OnProgress(int64_t amount, int64_t total);
  void OnFinished(DownloadResult result);
  void JoinWorker();

  MessageBox showError_;
  AskCredentials askCredentials_;
  QLabel* fileLabel_;
  QLabel* status_;
  QProgressBar* progress_;
  QProgressBar* animation_;
  QLabel* timeLeft_;
  QLabel* rate_;
  QPushButton* cancelButton_;
  std::u16string fileName_;
  std::unique_ptr<HttpFileDownload> download_;
  std::thread worker_;
  bool cancelled_ = false;
  int lastPercent_ = -1;
  QElapsedTimer started_;
  qint64 rateMark_ = 0;
  int64_t rateAmount_ = 0;
};

}  // namespace Qorin
