// The settings window; see option_dlg.h.
#include "option_dlg.h"

#include <QFileDialog>
#include <QPainter>

#include "popup_dlg.h"
#include "shelf_skin.h"
#include "ui/strip_button.h"
#include "update/version_numbers.h"

namespace lumeno::shelfapp {

// Builds the settings window, whose controls act directly on the settings object of the shelf
// handed in by `setShelf`. That call loads the switch and the folder text; until a shelf is set,
// the three click handlers do nothing. After a folder change the text is read back from the
// settings, not copied from the input. The version is read once, in the constructor, from the
// running executable and stays empty when it has none. Headings and notes are painted around the
// child controls, not made as labels.
std::u16string getFileVersionText() {
  const std::optional<update::VersionNumbers> version = update::readStampedVersion("/proc/self/exe");
  return version ? update::formatVersion(*version) : std::u16string();
}

COptionDlg::COptionDlg(QWidget* owner) : FramedDialog(owner, OptionFrameLook()) {
  setFrameTitle(QStringLiteral("기본 설정"));
  syncButton_ = new ui::StripButton(this, kSkinProgram, 258, 4);
  syncButton_->setCheckable(true);
  syncButton_->setGeometry(clientRectAt(327, 143, 345, 161));
  changeFolderButton_ = new ui::StripButton(this, kSkinProgram, 256, 3);
  changeFolderButton_->setText(QStringLiteral("경로변경"));
  changeFolderButton_->setGeometry(clientRectAt(200, 284, 269, 314));
  resetFolderButton_ = new ui::StripButton(this, kSkinProgram, 257, 3);
  resetFolderButton_->setText(QStringLiteral("기본 경로"));
  resetFolderButton_->setGeometry(clientRectAt(276, 284, 345, 314));
  folderEdit_ = new QLineEdit(this);
  folderEdit_->setReadOnly(true);
  folderEdit_->setFont(ShelfFont(12, false));
  folderEdit_->setGeometry(clientRectAt(20, 332, 340, 359));
  version_ = QString::fromStdU16String(getFileVersionText());
  connect(syncButton_, &QAbstractButton::clicked, this, &COptionDlg::onSyncClicked);
  connect(changeFolderButton_, &QAbstractButton::clicked, this, &COptionDlg::onChangeFolder);
  connect(resetFolderButton_, &QAbstractButton::clicked, this, &COptionDlg::onResetFolder);
  chooseFolder_ = [](QWidget* parent, const QString& current) {
    return QFileDialog::getExistingDirectory(parent, QString(), current, QFileDialog::ShowDirsOnly);
  };
  askReset_ = [](QWidget* parent) {
    CPopupDlg popup(parent);
    popup.setTitle(QStringLiteral("파일 경로 초기화"));
    popup.setMessage(QStringLiteral("경로설정을 기본으로 초기화 하시겠습니까?"));
    return popup.exec();
  };
}

void COptionDlg::setShelf(FW::RefPtr<shelf::VantiroShelf> shelf) {
  shelf_ = std::move(shelf);
  if (!shelf_) return;
  // `setChecked` does not emit `clicked`, so loading the stored state here does not run
  // `onSyncClicked` and write it back.
  syncButton_->setChecked(shelf_->getRegistry()->isUserInfoSync());
  showFolder();
}

void COptionDlg::showEvent(QShowEvent* event) {
  placeCentred(false);
  FramedDialog::showEvent(event);
}

// Needs a non-null `shelf_`; each caller tests it first.
void COptionDlg::showFolder() {
  folderEdit_->setText(QString::fromStdU16String(shelf_->getRegistry()->getBookFolder()));
  // `setText` leaves the cursor at the end, which would scroll a long path to its tail; position 0
  // shows its start.
  folderEdit_->setCursorPosition(0);
}

void COptionDlg::onSyncClicked() {
  // A checkable button has already toggled when `clicked` arrives, so `isChecked` is the new
  // state.
  if (shelf_) shelf_->getRegistry()->setUserInfoSync(syncButton_->isChecked());
}

void COptionDlg::onChangeFolder() {
  if (!shelf_) return;
  const QString folder = chooseFolder_(this, folderEdit_->text());
  // A cancelled chooser returns an empty path; leaving here keeps the stored folder.
  if (folder.isEmpty()) return;
  shelf_->getRegistry()->setBookFolder(folder.toStdU16String());
  showFolder();
}

void COptionDlg::onResetFolder() {
  // The shelf is tested first, so the question is not asked when there is nothing to reset. Any
  // answer but 1 keeps the folder.
  if (!shelf_ || askReset_(this) != 1) return;
  shelf_->getRegistry()->setBookFolder(u"");
  showFolder();
}

void COptionDlg::paintClient(QPainter& painter) {
  painter.save();
  painter.translate(clientOrigin());
  painter.setPen(QColor(180, 180, 180));
  painter.setBrush(Qt::white);
  // The boxes come before the texts because their white fill would cover them. `drawRect` with a
  // one-pixel pen paints one pixel more than the given size, hence the shrink: the box 330 wide at
  // x 15 covers 15 to 344.
  for (const QRect& box : {QRect(15, 72, 330, 40), QRect(15, 169, 330, 80), QRect(15, 321, 330, 43)})
    painter.drawRect(box.adjusted(0, 0, -1, -1));
  const auto text = [&](const QString& value, const QFont& font, QColor colour, QRect box) {
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, value);
  };
  const QColor heading(60, 60, 60);
  const QFont headingFont = ShelfFont(13, true);
  text(QStringLiteral("Vantiro 내서재 프로그램 정보"), headingFont, heading, QRect(18, 49, 327, 15));
  text(QStringLiteral("사용자 정보 동기화 사용"), headingFont, heading, QRect(18, 146, 300, 15));
  text(QStringLiteral("도서 다운로드 경로 설정"), headingFont, heading, QRect(18, 292, 170, 15));
  text(QStringLiteral("현재 버전 : ") + version_, ShelfFont(14, true), Qt::black, QRect(41, 85, 303, 17));
  const QFont noteFont = ShelfFont(12, false);
  text(QStringLiteral("마지막 읽은 페이지, 스크랩(형광펜/메모/북마크)"), noteFont, Qt::black, QRect(40, 185, 290, 15));
  text(QStringLiteral("정보가 동기화 됩니다."), noteFont, Qt::black, QRect(40, 202, 290, 15));
  text(QStringLiteral("*온라인 상태에서만 동기화 적용 가능"), noteFont, Qt::black, QRect(40, 219, 290, 15));
  painter.restore();
}

}  // namespace lumeno::shelfapp
