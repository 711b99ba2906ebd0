// The list query dialog; see download_dlg.h.
#include "download_dlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "shelf_skin.h"
#include "ui/window_tasks.h"

namespace lumeno::shelfapp {

// Merges purchase rows on a worker thread while a modal dialog shows how far it is. `setRows`
// builds the `ListQuery`, `exec` starts the worker on it, and the worker hands progress and its
// outcome back to the window thread, so widgets are touched there alone. The dialog ends through
// `done`, which joins the worker first; only then may `getCollected` and `notWrittenText` be read.
CDownloadDlg::CDownloadDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("다운로드"));
  setFixedSize(425, 114);
  setFont(ShelfFont(12, false));
  text_ = new QLabel(this);
  text_->setGeometry(14, 12, 397, 20);
  progress_ = new QProgressBar(this);
  progress_->setGeometry(14, 38, 397, 20);
  progress_->setTextVisible(false);
  cancel_ = new QPushButton(QStringLiteral("취소"), this);
  cancel_->setGeometry(336, 72, 75, 28);
  connect(cancel_, &QPushButton::clicked, this, [this] { done(2); });
}

// The worker captures `this`, and destroying a joinable `std::thread` ends the program, so it is
// joined here too.
CDownloadDlg::~CDownloadDlg() { stopWorker(); }

// Replaces the query the worker reads, so call it before `exec`, not during it.
void CDownloadDlg::setRows(FW::RefPtr<shelf::VantiroShelf> shelf, DTOList<OrderDTO> rows, bool expand,
                           std::u16string item) {
  query_ = std::make_unique<ListQuery>(std::move(shelf), std::move(rows), expand, std::move(item));
}

int CDownloadDlg::exec() {
  // Without rows there is nothing to merge, which counts as success.
  if (!query_) return 1;
  if (parentWidget()) {
    const QRect owner = parentWidget()->window()->geometry();
    move(owner.center() - rect().center());
  }
  // A stop source stays stopped once asked, so each run needs a new one.
  stop_ = std::stop_source();
  worker_ = std::thread([this, stop = stop_.get_token()] {
    const ListQuery::Outcome outcome = query_->run(stop, [this](const ListQuery::Progress& progress) {
      ui::RunOnWindowThread(this, [this, progress] { onProgress(progress); });
    });
    if (outcome != ListQuery::Outcome::Stopped)
      ui::RunOnWindowThread(this, [this, outcome] { done(outcome == ListQuery::Outcome::Merged ? 1 : 0); });
  });
  return QDialog::exec();
}

void CDownloadDlg::onProgress(const ListQuery::Progress& progress) {
  // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 becomes 1. `done`
  // is clamped as well: 5 of 3 shows as 3.
  progress_->setRange(0, std::max(progress.total, 1));
  progress_->setValue(std::min(progress.done, std::max(progress.total, 1)));
  if (!progress.text.empty()) text_->setText(QString::fromStdU16String(progress.text));
}

void CDownloadDlg::done(int result) {
  // A finish posted just before a cancel ended the dialog changes nothing.
  if (!isVisible()) return;
  // The worker is gone before anyone reads what it collected.
  stopWorker();
  QDialog::done(result);
}

void CDownloadDlg::stopWorker() {
  stop_.request_stop();
  if (worker_.joinable()) worker_.join();
}

// The reference points into the query and ends with it, or with the next `setRows`.
const DTOList<BookDTO>& CDownloadDlg::getCollected() const {
  static const DTOList<BookDTO> kNone;
  return query_ ? query_->getCollected() : kNone;
}

std::u16string CDownloadDlg::notWrittenText() const { return query_ ? query_->notWrittenText() : std::u16string(); }

}  // namespace lumeno::shelfapp
