// The memo dialog; see memo_dlg.h.
#include "reader_notes_dialogs/memo_dlg.h"

#include <QLabel>
#include <QTimer>

#include "reader_notes_dialogs/memo_edit.h"
#include "shelvane/shelvane.h"
#include "ui/qt_text.h"
#include "ui/toast_panel.h"

namespace Qorin {

using lumeno::ui::ToQString;

static_assert(kMemoCapacity + 1 == sizeof(ShelvaneReadInfo::memo) / sizeof(char16_t));

namespace {
// As long as the main window's notices stay.
constexpr int kCutNoticeMs = 1500;
}  // namespace

CMemoDlg::CMemoDlg(QWidget* owner, NoteDialogHost& host, int32_t start, int32_t end, QDateTime openedAt)
    : SkinnedNoteDialog(owner, 348, 306, 317), host_(host), owner_(owner), start_(start), end_(end) {
  close_ = AddButton(273, 14, 14, 14, 138, 335, 336, 336);
  cancel_ = AddButton(157, 254, 55, 30, 163, 269, 270, 270);
  save_ = AddButton(94, 254, 55, 30, 342, 343, 344, 344);
  editor_ = new MemoEdit(this, kMemoCapacity, [this] { ShowCutNotice(); });
  // Names the test driver finds them by.
  setObjectName(QStringLiteral("memoDialog"));
  editor_->setObjectName(QStringLiteral("memoText"));
  save_->setObjectName(QStringLiteral("memoSave"));
  editor_->setGeometry(18, 75, 271, 162);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor_->setFrameShape(QFrame::Box);
  dateLine_ = new QLabel(this);
  dateLine_->setGeometry(20, 51, 267, 17);
  dateLine_->setText(openedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  // Over the foot of the edit box, where the text just cut was going.
  cutNotice_ = new lumeno::ui::ToastPanel(this);
  cutNotice_->setObjectName(QStringLiteral("memoCutNotice"));
  cutNotice_->setGeometry(28, 180, 251, 50);
  cutNotice_->SetText(QStringLiteral("메모는 %1자까지 저장됩니다.\n넘는 글은 잘렸습니다.").arg(kMemoCapacity));
  cutNotice_->hide();
  cutNoticeTimer_ = new QTimer(this);
  cutNoticeTimer_->setSingleShot(true);
  cutNoticeTimer_->setInterval(kCutNoticeMs);
  connect(cutNoticeTimer_, &QTimer::timeout, cutNotice_, &QWidget::hide);

  // Only a note at exactly this range is edited; an overlapping one is not.
  for (const CScrap& scrap : host_.ScrapList()) {
    if (scrap.kind != kNoteHighlight && scrap.kind != kNoteMemo) continue;
    if (scrap.start.value != start_ || scrap.end.value != end_) continue;
    existing_ = true;
    kind_ = scrap.kind;
    editor_->setPlainText(ToQString(scrap.memo));
    if (kind_ == kNoteMemo) {
      save_->LoadBitmaps(345, 346, 347);
      save_->SetHoverBitmap(347);
    }
    break;
  }
  stored_ = editor_->toPlainText();
  editor_->setFocus();
  if (owner_) owner_->installEventFilter(this);

  connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(save_, &QAbstractButton::clicked, this, [this] { Save(); });
}

void CMemoDlg::Save() {
  HandOver();
  accept();
}

void CMemoDlg::HandOver() {
  const std::u16string text = editor_->toPlainText().toStdU16String();
  if (existing_)
    host_.ModifyScrap(kind_, start_, end_, text);
  else
    host_.AddScrap(kNoteMemo, start_, end_, kMemoColour, text, true);
  stored_ = editor_->toPlainText();
  host_.PostNotesChanged(true);
}

void CMemoDlg::ShowCutNotice() {
  cutNotice_->show();
  cutNotice_->raise();
  cutNoticeTimer_->start();
}

bool CMemoDlg::eventFilter(QObject* watched, QEvent* event) {
  // Seen before the owner's closeEvent, which then ends this dialog as it
  // ends every dialog over the window.
  if (watched == owner_ && event->type() == QEvent::Close && isVisible() && editor_->toPlainText() != stored_)
    HandOver();
  return SkinnedNoteDialog::eventFilter(watched, event);
}

}  // namespace Qorin
