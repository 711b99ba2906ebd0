// The retrieval dialog; see retrieve_dlg.h.
#include "retrieve_dlg.h"

#include <QProgressBar>

namespace lumeno::sonaro {
namespace {
constexpr int kIdAnimation = 1025;
}  // namespace

CRetrieveDlg::CRetrieveDlg(QWidget* owner, RetrieveJobList& jobs) : WorkerDialog(owner), jobs_(jobs) {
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

void CRetrieveDlg::work() {
  jobs_.Start();
  while (!exit_.wait(std::chrono::milliseconds(0))) {
    if (!jobs_.RunNext()) {
      finishFromWorker(QDialog::Accepted);
      return;
    }
  }
}

void CRetrieveDlg::requestStop() {
  exit_.set();
  jobs_.Cancel();
}

void RetrieveWithDialog(QWidget* owner, RetrieveJobList& jobs) {
  CRetrieveDlg dialog(owner, jobs);
  dialog.exec();
}

}  // namespace lumeno::sonaro
