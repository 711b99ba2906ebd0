// The launcher's splash (see main_dlg.h).
#include "launcher/main_dlg.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>

#include "launcher/skin.h"
#include "launcher/update_check.h"
#include "runenv/app_run_env.h"
#include "runenv/system_info.h"
#include "ui/qt_text.h"

namespace lumeno::launcher {

namespace {

// Posted by the update run's thread once it has finished.
const QEvent::Type kUpdateCheckedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

CMainDlg::CMainDlg(const AppRunEnv& env, MessageBoxPresenter& messages, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), env_(env), messages_(messages) {
  setObjectName(QStringLiteral("splash"));
  picture_ = loadSkinImage(IDB_SPLASH);
  // The picture's key colour is cut out of the window's shape.
  if (!picture_.isNull()) setMask(QBitmap::fromImage(picture_.createMaskFromColor(kColourKey, Qt::MaskOutColor)));
  setWindowOpacity(0.0);
  setWindowTitle(QStringLiteral("Lumeno"));
  text_ = QStringLiteral("Lumeno 초기화 중...");
  setWindowIcon(QIcon(QPixmap::fromImage(loadSkinImage(IDI_LAUNCHER))));

  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 2 * kWidth, 2 * kHeight);
  setFixedSize(kWidth, kHeight);
  // Centred in the area left free by panels. 105 is half of kHeight (211) rounded down, so a free
  // area of 1920 by 1080 at 0,0 puts the corner at 760,435.
  move(available.x() + available.width() / 2 - kWidth / 2, available.y() + available.height() / 2 - 105);

  // Both timers start together. The fade needs eight ticks, about 720 ms, so the update run starts
  // at 300 ms while the splash is still fading in.
  fadeTimer_ = startTimer(90);
  updateTimer_ = startTimer(300);
}

CMainDlg::~CMainDlg() {
  // The run's thread writes check_ and posts to this object, so it must end before the members go.
  // Destroying a joinable std::thread would also end the process.
  if (updateRun_.joinable()) updateRun_.join();
}

void CMainDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
  QFont font(QStringLiteral("NanumGothic"));
  font.setPixelSize(12);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // Centred on x, its top at y.
  const int x = width() / 2 + 60;
  const int y = height() / 2 + 35;
  // The rectangle is twice the window's width around x, so the text centres on x and not on the
  // window: with x = 260 it spans -140 to 660.
  painter.drawText(QRect(x - width(), y, 2 * width(), height() - y), Qt::AlignHCenter | Qt::AlignTop, text_);
}

void CMainDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == fadeTimer_) {
    onFadeTimer();
  } else if (event->timerId() == updateTimer_) {
    onUpdateTimer();
  }
}

// Where no compositor draws the window translucent the opacity is ignored
// and the splash simply shows.
void CMainDlg::onFadeTimer() {
  // Seven steps reach 224 and the eighth, 256, is capped at 255, which is the value that ends the
  // fade.
  alpha_ = std::min(alpha_ + 32, 255);
  setWindowOpacity(alpha_ / 255.0);
  if (alpha_ < 255) return;
  text_ = QStringLiteral("업데이트 정보 확인 중...");
  update();
  killTimer(fadeTimer_);
  fadeTimer_ = 0;
}

void CMainDlg::onUpdateTimer() {
  // Qt timers repeat. A second tick would assign to updateRun_ while it still holds a thread,
  // which ends the process.
  killTimer(updateTimer_);
  updateTimer_ = 0;
  // Read on the window's thread and captured by value, so the run does not touch env_.
  const std::u16string folder = env_.GetLumenoFolder();
  updateRun_ = std::thread([this, folder] {
    // No lock guards check_: the window's thread reads it only after the event below has arrived
    // and the thread has been joined.
    check_ = RunUpdateCheck(folder);
    QCoreApplication::postEvent(this, new QEvent(kUpdateCheckedEvent));
  });
}

void CMainDlg::customEvent(QEvent* event) {
  if (event->type() == kUpdateCheckedEvent) onUpdateChecked();
}

void CMainDlg::onUpdateChecked() {
  updateRun_.join();
  for (int32_t shown = 0; shown < check_.failureMessages; ++shown)
    messages_.showMessage(u"", kUpdateStartFailedMessage);
  // A run that finishes before the fade would otherwise leave a later tick to overwrite the
  // read-only notice with the checking text.
  if (fadeTimer_) killTimer(fadeTimer_);
  fadeTimer_ = 0;
  if (check_.folderReadOnly) {
    // Left readable for a moment, then the start goes on without an update.
    setWindowOpacity(1.0);
    text_ = ui::ToQString(kReadOnlyFolderText);
    update();
    // With this as the timer's context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(kReadOnlyNoticeMs, this, [this] { done(0); });
    return;
  }
  done(check_.result);
}

}  // namespace lumeno::launcher
