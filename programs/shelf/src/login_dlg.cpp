// The log-in window; see login_dlg.h.
#include "login_dlg.h"

#include <QEvent>
#include <QPainter>

#include "platform/process.h"
#include "runenv/url_coding.h"
#include "shelf/store_login.h"
#include "shelf_skin.h"
#include "shelfapp/shelf_links.h"
#include "toast.h"
#include "ui/store_messages.h"
#include "ui/strip_button.h"
#include "ui/window_tasks.h"

namespace lumeno::shelfapp {

namespace {

// Runs the log-in dialog, which needs its shelf set before exec. exec fills the fields from the
// registry; submit, reached from the button, Enter or the start timer, checks them and passes
// copies to a worker thread. The worker saves the settings, asks the store and posts the outcome
// back to the window's thread, which closes the dialog with 1 or opens the inputs again. Both
// hints are real text in the edits, so each reader of a field must tell a hint from input; for the
// password the echo mode does it, Normal for the hint and Password for input.
const QString kIdPlaceholder = QStringLiteral("아이디");
const QString kPasswordPlaceholder = QStringLiteral("패스워드");

// Applied to the id only; submit takes the password exactly as typed, spaces included.
std::u16string trimmed(const QString& text) { return text.trimmed().toStdU16String(); }

}  // namespace

CLoginDlg::CLoginDlg(QWidget* owner) : FramedDialog(owner, LoginFrameLook()) {
  setWindowTitle(QStringLiteral("로그인"));
  setObjectName(QStringLiteral("login"));
  idEdit_ = new QLineEdit(this);
  passwordEdit_ = new QLineEdit(this);
  for (QLineEdit* edit : {idEdit_, passwordEdit_}) {
    edit->setFont(ShelfFont(14, false));
    edit->setTextMargins(8, 0, 8, 0);
    edit->installEventFilter(this);
  }
  // The four numbers are edges, not a size: left 10 to right 310 makes a field 300 pixels wide.
  idEdit_->setGeometry(clientRectAt(10, 5, 310, 51));
  passwordEdit_->setGeometry(clientRectAt(10, 56, 310, 102));
  autoLoginButton_ = new ui::StripButton(this, kSkinProgram, 229, 3);
  autoLoginButton_->setCheckable(true);
  autoLoginButton_->setText(QStringLiteral("자동로그인"));
  autoLoginButton_->setGeometry(clientRectAt(10, 113, 107, 142));
  loginButton_ = new ui::StripButton(this, kSkinProgram, 217, 1);
  loginButton_->setText(QStringLiteral("로그인"));
  // As wide as the fields above it and its own 300-pixel image.
  loginButton_->setGeometry(clientRectAt(10, 151, 310, 191));
  struct Social {
    int bitmap;
    const char16_t* kind;
    int top, bottom;
  };
  // Top and bottom edges: 332 to 379 is 47 pixels, and the next button starts 5 below, at 384.
  static const Social kSocialButtons[] = {
      // Each as tall as its 47-pixel image, the last one too.
      {338, u"kakao", 332, 379}, {340, u"naver", 384, 431}, {339, u"facebook", 436, 483}, {341, u"payco", 488, 535}};
  for (const Social& social : kSocialButtons) {
    auto* button = new ui::StripButton(this, kSkinProgram, social.bitmap, 1);
    button->setGeometry(clientRectAt(10, social.top, 312, social.bottom));
    // The address is built at the click, so a callback address set after construction is still
    // included.
    connect(button, &QAbstractButton::clicked, this,
            [this, kind = std::u16string(social.kind)] { openWithDesktop(socialLoginAddress(kind)); });
  }
  connect(loginButton_, &QAbstractButton::clicked, this, &CLoginDlg::submit);
  connect(autoLoginButton_, &QAbstractButton::clicked, this, &CLoginDlg::onAutoLoginClicked);
  autoTimer_.setSingleShot(true);
  connect(&autoTimer_, &QTimer::timeout, this, &CLoginDlg::submit);
}

CLoginDlg::~CLoginDlg() {
  // The stop request comes first so that the join need not wait for a full attempt. The join
  // itself is required: the worker uses this object, and destroying a joinable std::thread ends
  // the program.
  loginStop_.request_stop();
  if (loginThread_.joinable()) loginThread_.join();
}

int CLoginDlg::exec() {
  if (!onInitDialog()) return 0;
  return FramedDialog::exec();
}

bool CLoginDlg::onInitDialog() {
  if (!shelf_) return false;
  placeCentred(true);
  VantiroRegistry* registry = shelf_->getRegistry();
  autoLogin_ = registry->isAutoLogin();
  autoLoginButton_->setChecked(autoLogin_);
  // Automatic log-in needs the id, so it is loaded then even when saving the id is switched off.
  if (autoLogin_ || registry->isSaveLoginId()) {
    id_ = registry->getId();
    idEdit_->setText(QString::fromStdU16String(id_));
  } else {
    idEdit_->setText(kIdPlaceholder);
  }
  if (autoLogin_) password_ = registry->getPassword();
  if (!password_.empty()) {
    passwordEdit_->setEchoMode(QLineEdit::Password);
    passwordEdit_->setText(QString::fromStdU16String(password_));
  } else {
    showPlaceholder(passwordEdit_);
  }
  // Covers a stored id that is empty, which would otherwise leave the field blank without its
  // hint.
  if (id_.empty()) showPlaceholder(idEdit_);
  // Started only with both values present, as submit would otherwise just ask for the missing one.
  if (autoLogin_ && !id_.empty() && !password_.empty()) autoTimer_.start(300);
  // Focus goes to the dialog itself, because focus on an edit would clear its hint.
  setFocus();
  return true;
}

void CLoginDlg::showPlaceholder(QLineEdit* edit) {
  if (edit == passwordEdit_) {
    // The hint must be readable, not dots; eventFilter switches back to Password when the field
    // gets focus.
    edit->setEchoMode(QLineEdit::Normal);
    edit->setText(kPasswordPlaceholder);
  } else {
    edit->setText(kIdPlaceholder);
  }
}

bool CLoginDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == idEdit_ && event->type() == QEvent::FocusIn) {
    if (idEdit_->text() == kIdPlaceholder) idEdit_->clear();
  } else if (watched == passwordEdit_ && event->type() == QEvent::FocusIn) {
    // A password already in the field is in Password mode, so entering the field does not clear
    // it.
    if (passwordEdit_->echoMode() == QLineEdit::Normal && passwordEdit_->text() == kPasswordPlaceholder) {
      passwordEdit_->setEchoMode(QLineEdit::Password);
      passwordEdit_->clear();
    }
  } else if (watched == idEdit_ && event->type() == QEvent::FocusOut) {
    id_ = idEdit_->text().toStdU16String();
    if (id_.empty()) showPlaceholder(idEdit_);
  } else if (watched == passwordEdit_ && event->type() == QEvent::FocusOut) {
    // In Normal mode the text is the hint, which must not be taken for a password.
    if (passwordEdit_->echoMode() == QLineEdit::Password) password_ = passwordEdit_->text().toStdU16String();
    if (passwordEdit_->text().isEmpty()) showPlaceholder(passwordEdit_);
  }
  // The filter only reacts to focus changes; the events still go on to the base class.
  return FramedDialog::eventFilter(watched, event);
}

void CLoginDlg::showToast(const QString& text, int milliseconds) {
  CToast::showNotice(toast_, this, text, milliseconds);
}

void CLoginDlg::submit() {
  // A log-in started by hand within the 300 ms would otherwise be followed by the timer's own.
  autoTimer_.stop();
  // A finished thread stays joinable until joined, so the disabled button is what marks an attempt
  // as still running.
  if (loginThread_.joinable() && !loginButton_->isEnabled()) return;  // one log-in at a time
  id_ = trimmed(idEdit_->text());
  const bool passwordShown = passwordEdit_->echoMode() == QLineEdit::Password;
  password_ = passwordShown ? passwordEdit_->text().toStdU16String() : std::u16string();
  // The id field has no echo mode to mark its hint, so the text itself is compared.
  if (id_.empty() || QString::fromStdU16String(id_) == kIdPlaceholder) {
    idEdit_->setFocus();
    showToast(QStringLiteral("아이디를 입력해 주세요"), 0);
    return;
  }
  if (password_.empty()) {
    passwordEdit_->setFocus();
    showToast(QStringLiteral("패스워드 입력해 주세요"), 0);
    return;
  }
  setInputsEnabled(false);
  showToast(QStringLiteral("로그인 중입니다.\r\n잠시만 기다려 주세요."), 2000);
  // Reaps the previous, finished attempt; assigning over a joinable std::thread would end the
  // program.
  if (loginThread_.joinable()) loginThread_.join();
  // The worker gets its own copies, as the window's thread may change the members while it runs.
  loginThread_ = std::thread([this, shelf = shelf_, id = id_, password = password_, autoLogin = autoLogin_,
                              stop = loginStop_.get_token()] {
    VantiroRegistry* registry = shelf->getRegistry();
    // The choice and the id are kept whatever the outcome; a new password
    // only once the store has accepted it.  A failed attempt leaves the
    // stored one alone: a store that is down at one start must not cost
    // the next start its automatic log-in.
    const std::u16string kept = autoLogin && registry->getId() == id ? registry->getPassword() : std::u16string();
    // With "a1" stored and "b2" logging in, kept is empty, so the password of a1 is never stored
    // beside b2.
    registry->saveAutoLogin(autoLogin, id, kept);
    const shelf::LoginOutcome outcome = shelf::attemptLogin(id, password, stop);
    if (outcome.user) {
      if (autoLogin) registry->saveAutoLogin(true, id, password);
      // Set before the result is posted, so a caller that sees exec return 1 finds the user in
      // place.
      shelf->setUser(outcome.user);
    }
    // Widgets may be touched only on the window's thread, so the worker posts the result there.
    ui::RunOnWindowThread(this, [this, success = static_cast<bool>(outcome.user),
                                 unreached = outcome.storeUnreached] { onLoginResult(success, unreached); });
  });
}

void CLoginDlg::onLoginResult(bool success, bool storeUnreached) {
  if (success) {
    // CMainDlg::runLogin takes only 1 as success; a log-in through the browser ends the dialog
    // with kLoginByWeb instead.
    done(1);
    return;
  }
  setInputsEnabled(true);
  // A store that never answered refused nothing: the person checks the
  // connection, not the password.
  showToast(storeUnreached ? ui::StoreUnreachableText() : QStringLiteral("로그인 실패 하였습니다."),
            CToast::kRefusalDuration);
}

// The log-in button's state doubles as the running mark that submit checks, so it must change
// together with the fields.
void CLoginDlg::setInputsEnabled(bool enabled) {
  idEdit_->setEnabled(enabled);
  passwordEdit_->setEnabled(enabled);
  loginButton_->setEnabled(enabled);
}

void CLoginDlg::onAutoLoginClicked() {
  // The button is checkable and has already toggled when clicked arrives, so this reads the new
  // choice.
  autoLogin_ = autoLoginButton_->isChecked();
  // The stored id and password go with the old choice; the next log-in
  // stores them again.
  shelf_->getRegistry()->saveAutoLogin(autoLogin_, u"", u"");
}

std::u16string CLoginDlg::socialLoginAddress(std::u16string_view kind) const {
  std::u16string address = storeWebPage(u"/mRoute.asp?page_type=lumenologin&login_type=" + std::u16string(kind));
  // Encoding keeps any "&" or "=" of the callback inside this one parameter; an empty callback
  // leaves the parameter out.
  if (!callbackUrl_.empty()) address += u"&callback=" + urlEncode(callbackUrl_);
  return address;
}

void CLoginDlg::paintClient(QPainter& painter) {
  // Positions are relative to the client area, so the frame's offset is added to each point.
  const QPoint origin = clientOrigin();
  painter.drawPixmap(origin + QPoint(10, 198), ShelfBitmap(333));
  painter.setPen(QColor(208, 208, 208));
  painter.drawLine(origin + QPoint(29, 279), origin + QPoint(268, 279));
}

}  // namespace lumeno::shelfapp
