// The migration dialog; see migration_dlg.h.
#include "migration_dlg.h"

#include "popup_dlg.h"
#include "shelf/book_folder_import.h"
#include "ui/qt_text.h"
#include "ui/window_tasks.h"

namespace lumeno::shelfapp {

namespace {

// The books already written stay; the rest come in at the next start.
const QString kWriteFailedNotice = QStringLiteral(
    "내서재 파일에 쓰지 못해\n책을 모두 불러오지 못했습니다.\n"
    "디스크 공간을 확보한 뒤 내서재를 다시 시작하면\n나머지 책을 불러옵니다.");
const QString kHeldNotice = QStringLiteral(
    "다른 프로그램이 서재 파일을 쓰고 있어\n책을 모두 불러오지 못했습니다.\n"
    "그 프로그램을 닫은 뒤 내서재를 다시 시작하면\n나머지 책을 불러옵니다.");
// Files named like books that do not open as books stay where they are.
const QString kNotBooksNotice =
    QStringLiteral("책으로 열리지 않는 파일 %1개는\n내서재에 넣지 않고\n책 폴더에 그대로 두었습니다.");

}  // namespace

// Dialog units of the resource at "MS Shell Dlg" 9 are about 1.75 pixels
// across and 1.875 down; the sizes below are the resource's in pixels.
CMigrationDlg::CMigrationDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("[Vantiro] 책 파일 정보 불러오는 중"));
  setFixedSize(500, 167);
  progress_ = new QProgressBar(this);
  progress_->setGeometry(12, 13, 476, 26);
  progress_->setRange(0, 1);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  status_ = new QLabel(QStringLiteral("책파일 정보 수집중"), this);
  status_->setGeometry(11, 52, 474, 19);
  auto* note = new QLabel(QStringLiteral("이전에 다운로드 받은 도서가 많은 경우 시간이 오래 걸릴 수 있습니다.\n"
                                         "최초 업데이트 시에만 책 파일 정보 불러오기가 진행됩니다."),
                          this);
  note->setGeometry(12, 88, 476, 36);
  cancel_ = new QPushButton(QStringLiteral("취소"), this);
  cancel_->setGeometry(400, 128, 88, 28);
  connect(cancel_, &QPushButton::clicked, this, [this] { finish(2); });
}

CMigrationDlg::~CMigrationDlg() {
  cancelled_ = true;
  if (worker_.joinable()) worker_.join();
}

void CMigrationDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  startImport();
}

void CMigrationDlg::startImport() {
  if (worker_.joinable() || !shelf_) return;
  worker_ = std::thread([this, shelf = shelf_] {
    shelf::BookFolderImport import(shelf);
    const shelf::BookFolderImport::Result result =
        import.run([this](int32_t total, int32_t handled, std::u16string_view title) {
          if (cancelled_) return false;
          ui::RunOnWindowThread(
              this, [this, total, handled, name = ui::ToQString(title)] { onImportProgress(total, handled, name); });
          return true;
        });
    // Only an import that ran to its end records the migration: a cancelled
    // one, or one the store could not answer, is offered again next time.
    if (!cancelled_ && result.completed) {
      shelf->getRegistry()->setMigrated(true);
      ui::RunOnWindowThread(this, [this, notBooks = result.notBooks] {
        if (notBooks > 0) ShowNotice(this, QStringLiteral("책 파일 정보 불러오기"), kNotBooksNotice.arg(notBooks));
        finish(1);
      });
    } else if (!cancelled_ && result.writeFailed) {
      const bool held = result.writeFailure == SQLiteFailure::Busy;
      ui::RunOnWindowThread(this, [this, held] {
        ShowNotice(this, QStringLiteral("책 파일 정보 불러오기"), held ? kHeldNotice : kWriteFailedNotice);
        finish(2);
      });
    } else if (!cancelled_) {
      ui::RunOnWindowThread(this, [this] { finish(2); });
    }
  });
}

void CMigrationDlg::onImportProgress(int total, int position, const QString& fileName) {
  if (cancelled_) return;
  if (total != 0) progress_->setRange(0, total);
  if (position != 0) progress_->setValue(position);
  if (!fileName.isEmpty()) status_->setText(QStringLiteral("책파일 조정중:") + fileName);
}

void CMigrationDlg::finish(int code) {
  cancelled_ = true;
  done(code);
}

}  // namespace lumeno::shelfapp
