// `CLoginDlg`: logs the customer into the store, by id and password over
// https on a thread of its own, or through a social log-in page opened in
// the browser (the page calls the shelf back with a link the main window
// completes, ending this dialog with 5).  It keeps the auto-log-in choice
// and logs in by itself shortly after opening when the choice is on and an
// id and password are stored.  The password is stored only with auto-log-in
// and only once the store has accepted it.
#pragma once

#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <stop_token>
#include <thread>

#include "db/ref_count.h"
#include "framed_dialog.h"
#include "shelf/vantiro_shelf.h"

namespace lumeno::ui {
class StripButton;
}

namespace lumeno::shelfapp {

class CToast;

// Control identifiers.
enum LoginControl : int {
  kIdLoginId = 1013,
  kIdLoginPassword = 1014,
  kIdLoginButton = 1015,
  kIdAutoLogin = 1017,
  kIdKakao = 1114,
  kIdNaver = 1115,
  kIdFacebook = 1116,
  kIdPayco = 1109,
};

inline constexpr int kLoginByWeb = 5;

class CLoginDlg : public FramedDialog {
  Q_OBJECT
 public:
  explicit CLoginDlg(QWidget* owner);
  // Waits for a log-in still running (it ends within the request's time-outs).
  ~CLoginDlg() override;

  void setShelf(FW::RefPtr<shelf::VantiroShelf> shelf) { shelf_ = std::move(shelf); }
  void setCallbackUrl(std::u16string url) { callbackUrl_ = std::move(url); }
  const std::u16string& callbackUrl() const { return callbackUrl_; }
  // Prepares the controls from the settings; false without a shelf.
  bool onInitDialog();
  // Prepares the dialog and runs it modally; 0 without a shelf.
  int exec() override;
  void submit();
  // The address a social button opens (kakao, naver, facebook or payco).
  std::u16string socialLoginAddress(std::u16string_view kind) const;

  QLineEdit* idEdit() const { return idEdit_; }
  QLineEdit* passwordEdit() const { return passwordEdit_; }
  ui::StripButton* loginButton() const { return loginButton_; }
  ui::StripButton* autoLoginButton() const { return autoLoginButton_; }
  CToast* toast() const { return toast_; }
  bool autoSubmitPending() const { return autoTimer_.isActive(); }

 protected:
  void paintClient(QPainter&) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void onEnter() override { submit(); }

 private:
  void showToast(const QString& text, int milliseconds);
  void onAutoLoginClicked();
  void onLoginResult(bool success, bool storeUnreached);
  void setInputsEnabled(bool enabled);
  void showPlaceholder(QLineEdit* edit);

  FW::RefPtr<shelf::VantiroShelf> shelf_;
  std::u16string callbackUrl_;
  QLineEdit* idEdit_;
  QLineEdit* passwordEdit_;
  ui::StripButton* loginButton_;
  ui::StripButton* autoLoginButton_;
  CToast* toast_ = nullptr;
  QTimer autoTimer_;
  std::u16string id_;
  std::u16string password_;
  bool autoLogin_ = true;
  // Stopped when the window goes: the log-in request in flight ends then.
  std::stop_source loginStop_;
  std::thread loginThread_;
};

}  // namespace lumeno::shelfapp
