// ReaderWindow: the reader's plain main window until the full main window
// exists.  It shows the reading host's page surface (its premultiplied BGRA
// bitmap wrapped in a QImage, no copy), a progress bar while a book opens,
// and turns the host's open progress into the reader's reactions: a
// drawn first page at 100, and at -1 the open-failure message, after which
// a reader that never showed a book closes.  Arrow and page keys turn
// pages.  With a screenshot path it writes itself to PNG once the first
// page is drawn and closes.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "reader/reader_host.h"

class QProgressBar;

namespace Qorin {

class ReaderWindow : public QWidget {
 public:
  using MessageBox = std::function<void(const std::u16string& text)>;

  ReaderWindow(ReaderHost& host, MessageBox showMessage, QString screenshotPath);

  // Opens a book through the host, showing the progress bar meanwhile.
  bool OpenBook(const std::u16string& path);
  // The exit code the run ends with: 0, or 2 when the first open failed.
  int ExitCode() const { return exitCode_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnOpenProgress(int32_t percent);

  ReaderHost& host_;
  MessageBox showMessage_;
  QString screenshotPath_;
  QProgressBar* progress_;
  int exitCode_ = 0;
};

}  // namespace Qorin
