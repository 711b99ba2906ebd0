// The retrieval dialog; see retrieve_dlg.h.
#include "retrieve_dlg.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace lumeno::sonaro {
namespace {
constexpr int kIdAnimation = 1025;
const QEvent::Type kFinishedEvent = QEvent::Type(QEvent::registerEventType());
}  // namespace

CRetrieveDlg::CRetrieveDlg(QWidget* owner, RetrieveJobList& jobs) : QDialog(owner), jobs_(jobs) {
  setWindowTitle(QStringLiteral("조회"));
  setFixedSize(284, 67);
  // The animation: a bar that keeps moving while the store is asked.
  auto* animation = new QProgressBar(this);
  animation->setObjectName(QString::number(kIdAnimation));
  animation->setGeometry(16, 22, 252, 22);
  animation->setRange(0, 0);
  animation->setTextVisible(false);
}

CRetrieveDlg::~CRetrieveDlg() { stopWorker(); }

void CRetrieveDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!worker_.joinable() && !exit_.wait(std::chrono::milliseconds(0)))
    worker_ = std::thread(&CRetrieveDlg::work, this);
}

void CRetrieveDlg::work() {
  jobs_.Start();
  while (!exit_.wait(std::chrono::milliseconds(0))) {
    if (!jobs_.RunNext()) {
      QCoreApplication::postEvent(this, new QEvent(kFinishedEvent));
      return;
    }
  }
}

bool CRetrieveDlg::event(QEvent* event) {
  if (event->type() == kFinishedEvent) {
    done(QDialog::Accepted);
    return true;
  }
  return QDialog::event(event);
}

void CRetrieveDlg::stopWorker() {
  exit_.set();
  jobs_.Cancel();
  if (worker_.joinable()) worker_.join();
}

void CRetrieveDlg::done(int result) {
  stopWorker();
  QDialog::done(result);
}

void RetrieveWithDialog(QWidget* owner, RetrieveJobList& jobs) {
  CRetrieveDlg dialog(owner, jobs);
  dialog.exec();
}

}  // namespace lumeno::sonaro
