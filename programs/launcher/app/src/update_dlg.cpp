// The launcher's update dialog (see update_dlg.h).
#include "launcher/update_dlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>

#include "launcher/skin.h"
#include "runenv/app_run_env.h"
#include "update/manifest_source.h"

namespace lumeno::launcher {

namespace {

// The dialog's layout is given in dialog units of a 9-point dialog font:
// 4 horizontal units are 7 pixels, 8 vertical units 14 pixels.
QRect dialogUnits(int x, int y, int width, int height) {
  return QRect(x * 7 / 4, y * 14 / 8, width * 7 / 4, height * 14 / 8);
}

// A report of the worker, carried to the window's thread.
class WorkerReportEvent : public QEvent {
 public:
  static inline const Type kType = static_cast<Type>(registerEventType());
  explicit WorkerReportEvent(std::function<void(CUpdateDlg&)> apply) : QEvent(kType), apply(std::move(apply)) {}
  std::function<void(CUpdateDlg&)> apply;
};

class UpdateDoneEvent : public QEvent {
 public:
  explicit UpdateDoneEvent(bool ok) : QEvent(static_cast<Type>(CUpdateDlg::WM_UPDATE_DONE)), ok(ok) {}
  bool ok;
};

QString updateHost() { return QString::fromStdU16String(update::UpdateServerSettings::current().host); }

}  // namespace

CUpdateDlg::CUpdateDlg(const AppRunEnv& env, ParvoUpdateBinding& binding, NoticeViewKind noticeKind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      env_(env),
      binding_(binding),
      worker_(binding, *this) {
  setWindowTitle(QStringLiteral("Lumeno 업데이트 프로그램"));
  setObjectName(QStringLiteral("update"));
  setWindowIcon(QIcon(QPixmap::fromImage(loadSkinImage(IDI_LAUNCHER))));
  QFont font(QStringLiteral("NanumGothic"));
  font.setPointSize(9);
  setFont(font);
  setFixedSize(dialogUnits(0, 0, 223, 181).size());

  const QString host = updateHost();
  notice_ = new NoticeView(noticeKind, host, this);
  notice_->setGeometry(dialogUnits(7, 7, 209, 84));
  result_ = new QLabel(this);
  result_->setGeometry(dialogUnits(7, 95, 209, 8));
  fileName_ = new QLabel(this);
  fileName_->setGeometry(dialogUnits(7, 106, 136, 10));
  fileCount_ = new QLabel(this);
  fileCount_->setGeometry(dialogUnits(138, 106, 76, 9));
  fileCount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  fileBar_ = new QProgressBar(this);
  fileBar_->setGeometry(dialogUnits(7, 116, 209, 6));
  fileBar_->setTextVisible(false);
  allCount_ = new QLabel(this);
  allCount_->setGeometry(dialogUnits(7, 124, 207, 8));
  allCount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  allBar_ = new QProgressBar(this);
  allBar_->setGeometry(dialogUnits(7, 133, 209, 6));
  allBar_->setTextVisible(false);
  autoRun_ = new QCheckBox(QStringLiteral("업데이트 완료 후 자동으로 Lumeno 자동실행하기"), this);
  autoRun_->setGeometry(dialogUnits(8, 143, 178, 10));
  run_ = new QPushButton(QStringLiteral("Lumeno 실행"), this);
  run_->setGeometry(dialogUnits(82, 158, 59, 14));
  exit_ = new QPushButton(QStringLiteral("종료"), this);
  exit_->setGeometry(dialogUnits(189, 158, 26, 14));
  connect(run_, &QPushButton::clicked, this, &CUpdateDlg::onRun);
  connect(exit_, &QPushButton::clicked, this, &CUpdateDlg::onExit);

  // The labels start empty; the count lines are never set.
  fileBar_->setRange(0, 100);
  fileBar_->setValue(0);
  allBar_->setRange(0, 1);
  allBar_->setValue(0);
  notice_->showPage(noticePageAddress(QString::fromStdU16String(binding_.getNoticeUrl()), host));
  autoRun_->setChecked(env_.IsAutoRunUpdate());
  run_->setEnabled(false);
  worker_.start();
}

CUpdateDlg::~CUpdateDlg() {
  worker_.stop();
  worker_.join();
}

// The exit button is there in every state: a running worker is stopped,
// which abandons the current download, and leaves the result line alone.
void CUpdateDlg::onExit() {
  worker_.stop();
  close(1);
}

void CUpdateDlg::onRun() { close(1); }

void CUpdateDlg::close(int code) {
  if (closing_) return;
  closing_ = true;
  worker_.join();
  // Written on every close; a failed write only means the next update
  // asks with the default again.
  (void)env_.SetAutoRunUpdate(autoRun_->isChecked());
  done(code);
}

void CUpdateDlg::customEvent(QEvent* event) {
  if (event->type() == WorkerReportEvent::kType) {
    static_cast<WorkerReportEvent*>(event)->apply(*this);
  } else if (event->type() == static_cast<QEvent::Type>(WM_UPDATE_DONE)) {
    onUpdateDoneMessage(static_cast<UpdateDoneEvent*>(event)->ok);
  }
}

// --- reports of the worker's thread: posted, never applied here ---------

void CUpdateDlg::onFileCount(int32_t count) {
  QCoreApplication::postEvent(this, new WorkerReportEvent([count](CUpdateDlg& dialog) {
                                dialog.allBar_->setRange(0, count);
                                dialog.allBar_->setValue(0);
                              }));
}

void CUpdateDlg::onFileStarted(int32_t, const std::u16string& name) {
  QCoreApplication::postEvent(this, new WorkerReportEvent([text = QString::fromStdU16String(name)](CUpdateDlg& dialog) {
                                dialog.fileName_->setText(text);
                                dialog.fileBar_->setValue(0);
                              }));
}

void CUpdateDlg::onFileProgress(int32_t total, int64_t written) {
  QCoreApplication::postEvent(
      this, new WorkerReportEvent([total, written](CUpdateDlg& dialog) { dialog.showFileProgress(total, written); }));
}

void CUpdateDlg::onFilesDone(int32_t done) {
  QCoreApplication::postEvent(this,
                              new WorkerReportEvent([done](CUpdateDlg& dialog) { dialog.allBar_->setValue(done); }));
}

void CUpdateDlg::onUpdateDone(bool ok) { QCoreApplication::postEvent(this, new UpdateDoneEvent(ok)); }

// ------------------------------------------------------------------------

// A transfer without a length shows a busy bar; the bar's range follows the
// file's size, so a large file still reaches the end smoothly.
void CUpdateDlg::showFileProgress(int32_t total, int64_t written) {
  if (total < 0) {
    fileBar_->setRange(0, 0);
    return;
  }
  if (total != 0 && total != fileBar_->maximum()) fileBar_->setRange(0, total);
  fileBar_->setValue(static_cast<int>(std::min<int64_t>(written, fileBar_->maximum())));
}

void CUpdateDlg::onUpdateDoneMessage(bool ok) {
  if (closing_) return;
  result_->setText(QString::fromStdU16String(ok ? kUpdateDoneText : kUpdateFailedText));
  run_->setEnabled(true);
  if (autoRun_->isChecked()) close(1);
}

}  // namespace lumeno::launcher
