// The own-format bookmark list; see scrap_qzx_dlg.h.
#include "reader_xml_dialogs/scrap_qzx_dlg.h"

#include <QIcon>
#include <QTreeWidget>

#include "reader/save_failure_messages.h"
#include "reader_notes_dialogs/list_edit_mode.h"
#include "ui/qt_text.h"
#include "ui/skin_pixmap.h"

namespace Qorin {

namespace {

using lumeno::ui::ToQString;

// Item data role, on column 0, for the bookmark's index in the player's list. Rows are ordered by
// position, so a row number can't stand in for it: bookmarks added on pages 5, 1 and 3 give rows
// holding 1, 2 and 0.
constexpr int kBookmarkRole = Qt::UserRole;
constexpr int kBookmarkImage = 332;
constexpr int kBackground = 320;

}  // namespace

CScrapQzxDlg::CScrapQzxDlg(QWidget* owner, NoteDialogHost& host, QzxBookmarkList& bookmarks, int32_t imageCount,
                           bool imageView)
    : SkinnedNoteDialog(owner, kBackground, 326, 559),
      host_(host),
      bookmarks_(bookmarks),
      imageCount_(imageCount),
      imageView_(imageView) {
  close_ = AddButton(295, 17, 16, 16, 138, 335, 336, 336);
  edit_ = AddButton(72, 510, 189, 30, 205, 206, 238, 238);
  selectAll_ = AddButton(69, 507, 65, 30, 355, 356, 357, 357);
  delete_ = AddButton(141, 507, 55, 30, 352, 353, 354, 354);
  cancel_ = AddButton(203, 507, 55, 30, 163, 269, 270, 270);
  // The dialog starts outside edit mode, and these three lie over the area of the edit button, so
  // only one set may show at a time.
  for (QWidget* hidden : {static_cast<QWidget*>(selectAll_), static_cast<QWidget*>(delete_),
                          static_cast<QWidget*>(cancel_)})
    hidden->hide();

  list_ = new QTreeWidget(this);
  list_->setGeometry(3, 49, 320, 442);
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setIndentation(0);
  list_->setIconSize(QSize(18, 24));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setColumnCount(2);
  list_->setColumnWidth(0, 70);
  list_->setColumnWidth(1, 240);
  StyleList(*list_);

  connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(edit_, &QAbstractButton::clicked, this, [this] { SetEditMode(true); });
  connect(cancel_, &QAbstractButton::clicked, this, [this] { SetEditMode(false); });
  connect(selectAll_, &QAbstractButton::clicked, this, [this] { SelectAll(); });
  connect(delete_, &QAbstractButton::clicked, this, [this] { DeleteTicked(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { DoubleClickRow(list_->indexOfTopLevelItem(item)); });
}

// The constructor leaves the list empty; filling it here also picks up bookmarks changed while the
// dialog was hidden.
void CScrapQzxDlg::showEvent(QShowEvent* event) {
  SkinnedNoteDialog::showEvent(event);
  FillList();
  update();
}

void CScrapQzxDlg::FillList() {
  list_->clear();
  const QIcon image(lumeno::ui::SkinPixmap("reader", kBookmarkImage, lumeno::ui::kSkinKeyColour));
  for (const QzxBookmarkRow& row : BookmarkRowsOf(bookmarks_, imageCount_, imageView_)) {
    auto* item = new QTreeWidgetItem(QStringList{ToQString(row.position), ToQString(row.text)});
    item->setIcon(0, image);
    item->setData(0, kBookmarkRole, row.bookmark);
    // Giving an item a check state is what makes Qt draw its box, so a refill during edit mode
    // must set it again; earlier ticks are lost.
    if (editing_) item->setCheckState(0, Qt::Unchecked);
    list_->addTopLevelItem(item);
  }
  if (list_->topLevelItemCount() > 0) {
    list_->setCurrentItem(list_->topLevelItem(0));
    list_->setFocus();
  }
}

void CScrapQzxDlg::SetEditMode(bool editing) {
  // Takes the old mode as well as the new one, so editing_ may change only after this call.
  ShowListEditMode(*list_, {edit_, selectAll_, delete_, cancel_}, editing_, editing);
  editing_ = editing;
  SetRowChecks(*list_, editing);
}

void CScrapQzxDlg::SelectAll() { CheckAllRows(*list_); }

// Collects the indices of the ticked rows before anything is deleted. Only an empty list, or a
// NothingToDelete answer, ends early with the message box; otherwise the list is refilled and the
// main window told, even when the save failed.
void CScrapQzxDlg::DeleteTicked() {
  std::vector<int32_t> ticked;
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    if (item->checkState(0) == Qt::Checked) ticked.push_back(item->data(0, kBookmarkRole).toInt());
  }
  const TickedDeletion deletion = list_->topLevelItemCount() == 0 ? TickedDeletion::NothingToDelete
                                                                  : DeleteTickedBookmarks(bookmarks_, std::move(ticked));
  if (deletion == TickedDeletion::NothingToDelete) {
    host_.ShowMessageBox(kNothingToDeleteMessage);
    return;
  }
  // The rows hold indices into the bookmark list, which a deletion can shift: with index 0 gone,
  // the old 1 becomes 0. Without a refill, later clicks could reach the wrong bookmark.
  FillList();
  host_.PostNotesChanged(false);
  // The list in memory keeps the deletion; the next save that works writes it.
  if (deletion == TickedDeletion::NotSaved)
    host_.ShowMessage(SaveFailureMessage(kMessageBookmarksNotSaved, bookmarks_.FilePath()));
}

// A row outside the list, such as -1, navigates nowhere but still closes the dialog. The result is
// Rejected either way, so it doesn't tell whether a bookmark was chosen.
void CScrapQzxDlg::DoubleClickRow(int row) {
  if (row >= 0 && row < list_->topLevelItemCount())
    host_.PostNavigate(Destination::AtBookmark(list_->topLevelItem(row)->data(0, kBookmarkRole).toInt()));
  reject();
}

}  // namespace Qorin
