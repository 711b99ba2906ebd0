// The download dialog of http_download_dlg.h.
#include "reader_app/http_download_dlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/paths.h"
#include "platform/text.h"
#include "reader/download_texts.h"
#include "ui/qt_text.h"
#include "ui/window_tasks.h"

namespace Qorin {
namespace {

using lumeno::ui::ToQString;

// Dialog units of the template's 8-point face, in pixels.
QRect dlu(int x, int y, int w, int h) {
  // Integer division rounds down: dlu(31, 7, 20, 20) gives 46, 11, 30, 32.
  auto horizontal = [](int units) { return units * 3 / 2; };
  auto vertical = [](int units) { return units * 13 / 8; };
  return QRect(horizontal(x), vertical(y), horizontal(w), vertical(h));
}

// The name shown for the address's object: after its last "/" (or "\").
std::u16string shownFileName(std::u16string_view url) {
  std::u16string_view host = url;
  size_t scheme = host.find(u"://");
  std::u16string_view object = scheme == host.npos ? host : host.substr(scheme + 3);
  size_t slash = object.find(u'/');
  object = slash == object.npos ? std::u16string_view() : object.substr(slash);
  if (object.size() < 2) return std::u16string(object);
  size_t last = object.rfind(u'/');
  if (last == object.npos) last = object.rfind(u'\\');
  return std::u16string(last == object.npos ? object : object.substr(last + 1));
}

}  // namespace

CHttpDownloadDlg::CHttpDownloadDlg(MessageBox showError, AskCredentials askCredentials, QWidget* parent)
    : QDialog(parent), showError_(std::move(showError)), askCredentials_(std::move(askCredentials)) {
  setWindowTitle(QStringLiteral("파일 다운로드"));
  setFixedSize(dlu(0, 0, 264, 116).size());
  animation_ = new QProgressBar(this);
  animation_->setGeometry(dlu(31, 7, 20, 20));
  // An empty range makes Qt show a busy bar without a value; OnFinished gives it a real range to
  // stop that.
  animation_->setRange(0, 0);
  animation_->setTextVisible(false);
  animation_->setObjectName(QString::number(IDC_ANIMATE1));
  // The file and status lines get the width their texts need; the
  // template's 8-unit boxes would clip them.
  fileLabel_ = new QLabel(this);
  fileLabel_->setGeometry(dlu(57, 9, 200, 9));
  fileLabel_->setObjectName(QString::number(IDC_FILESTATUS));
  status_ = new QLabel(this);
  status_->setGeometry(dlu(57, 21, 200, 9));
  status_->setObjectName(QString::number(IDC_STATUS));
  progress_ = new QProgressBar(this);
  progress_->setGeometry(dlu(49, 43, 153, 6));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setObjectName(QString::number(IDC_PROGRESS));
  auto label = new QLabel(QStringLiteral("남은 시간"), this);
  label->setGeometry(dlu(27, 75, 36, 9));
  label = new QLabel(QStringLiteral("전송 속도"), this);
  label->setGeometry(dlu(27, 90, 36, 9));
  timeLeft_ = new QLabel(this);
  timeLeft_->setGeometry(dlu(68, 75, 190, 10));
  timeLeft_->setObjectName(QString::number(IDC_TIMELEFT));
  rate_ = new QLabel(this);
  rate_->setGeometry(dlu(67, 89, 133, 12));
  rate_->setObjectName(QString::number(IDC_TRANSFER_RATE));
  cancelButton_ = new QPushButton(QStringLiteral("취소"), this);
  cancelButton_->setGeometry(dlu(207, 95, 50, 14));
  connect(cancelButton_, &QPushButton::clicked, this, [this] { reject(); });
}

CHttpDownloadDlg::~CHttpDownloadDlg() {
  // The cancel comes before the join so the join need not wait for the whole file. The worker uses
  // this object and the download, so it must have ended before either is destroyed.
  if (download_) download_->Cancel();
  JoinWorker();
}

QString CHttpDownloadDlg::StatusText() const { return status_->text(); }

int CHttpDownloadDlg::exec() {
  // The caller sets the address and the target path before exec, since the labels and the worker
  // take them from here on.
  fileName_ = shownFileName(WithScheme(url));
  fileLabel_->setText(ToQString(DownloadString(kTextFileFrom, fileName_, HostOfUrl(WithScheme(url)))));
  StartWorker();
  return QDialog::exec();
}

void CHttpDownloadDlg::StartWorker() {
  // Assigning over a thread that is still joinable would end the program, and the old worker must
  // be done with the download replaced next.
  JoinWorker();
  download_ = std::make_unique<HttpFileDownload>();
  started_.start();
  rateMark_ = 0;
  rateAmount_ = 0;
  HttpFileDownload* download = download_.get();
  QObject* self = this;
  // The worker gets its own copies, so the window's thread may change the fields, as the
  // credentials question does, without a race.
  std::u16string address = url, user = userName, secret = password;
  std::filesystem::path target = lumeno::toNativePath(targetPath);
  worker_ = std::thread([this, self, download, address, user, secret, target] {
    DownloadEvents events;
    events.status = [this, self](int32_t id, const std::u16string& argument) {
      // Widgets may be touched only on the window's thread, so the worker hands over each report
      // instead of making it itself.
      lumeno::ui::RunOnWindowThread(self, [this, id, argument] { OnStatus(id, argument); });
    };
    events.progress = [this, self](int64_t amount, int64_t total) {
      lumeno::ui::RunOnWindowThread(self, [this, amount, total] { OnProgress(amount, total); });
    };
    DownloadResult result = download->Run(address, target, user, secret, events);
    lumeno::ui::RunOnWindowThread(self, [this, result] { OnFinished(result); });
  });
}

void CHttpDownloadDlg::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

void CHttpDownloadDlg::OnStatus(int32_t textId, const std::u16string& argument) {
  // A report that arrives after a cancel must not overwrite the aborting text.
  if (cancelled_) return;
  status_->setText(ToQString(DownloadString(textId, argument)));
}

void CHttpDownloadDlg::OnProgress(int64_t amount, int64_t total) {
  if (cancelled_) return;
  // Without a known total the bar and the title stay as they are; 500 of 2000 gives 25. Both are
  // touched only when the whole percent changes.
  if (total > 0) {
    int percent = int(double(amount) * 100.0 / double(total));
    if (percent != lastPercent_) {
      lastPercent_ = percent;
      progress_->setValue(percent);
      setWindowTitle(ToQString(DownloadString(kTextCaption, lumeno::u16format(u"%d", percent), fileName_)));
    }
  }
  qint64 now = started_.elapsed();
  if (now - rateMark_ > 1000) {
    // The rate covers only the stretch since the last mark: 200000 at 1000 ms and 310000 at 2100
    // ms give 110000 over 1100 ms. The time left is worked out from the whole transfer instead.
    rate_->setText(ToQString(RateText(amount - rateAmount_, now - rateMark_)));
    rateMark_ = now;
    rateAmount_ = amount;
    if (total > 0 && amount > 0) {
      timeLeft_->setText(ToQString(TimeLeftLine(SecondsLeft(now, amount, total), amount, total)));
    }
  }
}

void CHttpDownloadDlg::OnFinished(DownloadResult result) {
  // Handing over this call is the worker's last act, so the join is short. It also leaves no
  // joinable worker, which lets reject close the dialog directly from now on.
  JoinWorker();
  animation_->setRange(0, 1);
  // The cancel is looked at first, so a file that completed just after it still ends as rejected.
  if (cancelled_ || result.outcome == DownloadResult::kCancelled) {
    done(QDialog::Rejected);
    return;
  }
  if (result.outcome == DownloadResult::kComplete) {
    done(QDialog::Accepted);
    return;
  }
  if (result.outcome == DownloadResult::kAuthenticationRequired) {
    // The answers are written into the fields StartWorker copies, so the retry uses them with a
    // new download object. The dialog stays open meanwhile, and a refused question ends it.
    if (askCredentials_ && askCredentials_(userName, password)) {
      StartWorker();
      return;
    }
    done(QDialog::Rejected);
    return;
  }
  if (showError_) showError_(DownloadString(result.textId, lumeno::u16format(u"%d", result.code)));
  done(QDialog::Rejected);
}

// Escape and the window's close button come here as well as the cancel button. While a worker
// runs, the dialog only asks it to stop and stays open; OnFinished closes it once the worker has
// returned.
void CHttpDownloadDlg::reject() {
  if (!worker_.joinable()) {
    QDialog::reject();
    return;
  }
  cancelled_ = true;
  download_->Cancel();
  cancelButton_->setEnabled(false);
  status_->setText(ToQString(DownloadString(kTextAborting)));
}

}  // namespace Qorin
