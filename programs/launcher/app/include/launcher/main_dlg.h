// The launcher's splash, CMainDlg: a borderless picture that fades in while
// the update run (update_check.h) brings the prepared files into place and
// asks whether product files need updating.  The run goes on a thread of its
// own, so the splash keeps painting and fading; the window ends with 1 when
// files need updating, else 0, and hands over the update binding.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <memory>
#include <thread>

#include "launcher/update_check.h"

namespace lumeno {
class AppRunEnv;
class MessageBoxPresenter;
}  // namespace lumeno

namespace lumeno::launcher {

class CMainDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kFadeTimer = 1242;
  static constexpr int kUpdateTimer = 1428;
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 211;
  // How long the splash says that a read-only install is not updated.
  static constexpr int kReadOnlyNoticeMs = 1500;
  // Pixels of this colour in the picture are see-through.
  static constexpr QRgb kColourKey = qRgb(8, 80, 160);

  CMainDlg(const AppRunEnv& env, MessageBoxPresenter& messages, QWidget* parent = nullptr);
  ~CMainDlg() override;

  // The binding the update run opened, for the update dialog; null when
  // Preparo could not be opened.
  std::unique_ptr<ParvoUpdateBinding> takeBinding() { return std::move(check_.binding); }
  int alpha() const { return alpha_; }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void customEvent(QEvent* event) override;
  void reject() override {}  // Escape does not end the splash

 private:
  void onFadeTimer();
  void onUpdateTimer();
  void onUpdateChecked();

  const AppRunEnv& env_;
  MessageBoxPresenter& messages_;
  QImage picture_;
  QString text_;
  int alpha_ = 0;
  int fadeTimer_ = 0;
  int updateTimer_ = 0;
  UpdateCheckResult check_;
  std::thread updateRun_;
};

}  // namespace lumeno::launcher
