// The note list dialogs; see note_list_dlg.h.
#include "reader_notes_dialogs/note_list_dlg.h"

#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <algorithm>

#include "reader_notes_dialogs/list_edit_mode.h"
#include "ui/qt_text.h"
#include "ui/skin_pixmap.h"

namespace Qorin {

namespace {

using lumeno::ui::ToQString;

constexpr int kNoteRole = Qt::UserRole;

QIcon RowImage(int id) { return QIcon(lumeno::ui::SkinPixmap("reader", id, lumeno::ui::kSkinKeyColour)); }

// Bookmark, highlight and memo images, by kind - 1.
constexpr int kKindImages[] = {332, 333, 286};

// The width a column of `list` needs to show `text` whole, measured as the
// list's style measures a row: its font, and a row image and an edit-mode
// check box when they are asked for.
int ColumnWidthFor(const QTreeWidget& list, const QString& text, bool imageAndCheckBox) {
  QStyleOptionViewItem option;
  option.initFrom(&list);
  option.font = list.font();
  option.fontMetrics = QFontMetrics(option.font);
  option.text = text;
  option.features = QStyleOptionViewItem::HasDisplay;
  if (imageAndCheckBox) {
    option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator;
    option.decorationSize = list.iconSize();
  }
  return list.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &list).width();
}

}  // namespace

NoteListDlg::NoteListDlg(QWidget* owner, NoteDialogHost& host, const NoteListSetup& setup, int background,
                         const char16_t* emptyMessage)
    : SkinnedNoteDialog(owner, background, 326, 559), host_(host), setup_(setup), emptyMessage_(emptyMessage) {
  close_ = AddButton(295, 17, 16, 16, 138, 335, 336, 336);
  selectAll_ = AddButton(69, 507, 65, 30, 355, 356, 357, 357);
  delete_ = AddButton(141, 507, 55, 30, 352, 353, 354, 354);
  endEdit_ = AddButton(203, 507, 55, 30, 163, 269, 270, 270);
  list_ = new QTreeWidget(this);
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setIndentation(0);
  list_->setIconSize(QSize(18, 24));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSortingEnabled(true);
  list_->sortByColumn(0, Qt::AscendingOrder);
  list_->header()->setSortIndicatorShown(false);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StyleList(*list_);
  for (QAbstractButton* hidden : {static_cast<QAbstractButton*>(selectAll_), static_cast<QAbstractButton*>(delete_),
                                  static_cast<QAbstractButton*>(endEdit_)})
    hidden->hide();

  connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(selectAll_, &QAbstractButton::clicked, this, [this] { CheckAll(); });
  connect(delete_, &QAbstractButton::clicked, this, [this] { DeleteChecked(); });
  connect(endEdit_, &QAbstractButton::clicked, this, [this] { SetEditMode(false); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { DoubleClickRow(list_->indexOfTopLevelItem(item)); });
}

const CScrap& NoteListDlg::NoteOfRow(int row) const {
  return shown_.at(size_t(list_->topLevelItem(row)->data(0, kNoteRole).toULongLong()));
}

void NoteListDlg::BeginFill(const std::vector<CScrap>& notes) {
  std::vector<CScrap> copy = notes;  // notes may be a list the caller reloads
  list_->clear();
  shown_ = std::move(copy);
  rows_.clear();
}

void NoteListDlg::AddRow(size_t note, const QStringList& columns, int image) {
  auto* item = new QTreeWidgetItem(columns);
  item->setIcon(0, RowImage(image));
  item->setData(0, kNoteRole, qulonglong(note));
  if (editing_) item->setCheckState(0, Qt::Unchecked);
  rows_.push_back(item);
}

// The rows go in together and are sorted once: a sorted list takes a row
// added on its own at its place, moving every row after it, which grows
// with the square of a long list.  Added last first and sorted stably, rows
// of the same percent stand as they did when each went in at the top.
void NoteListDlg::EndFill() {
  list_->setSortingEnabled(false);
  list_->addTopLevelItems(QList<QTreeWidgetItem*>(rows_.rbegin(), rows_.rend()));
  rows_.clear();
  list_->setSortingEnabled(true);
  list_->sortByColumn(0, Qt::AscendingOrder);
}

void NoteListDlg::SetEditMode(bool editing) {
  ShowListEditMode(*list_, {edit_, selectAll_, delete_, endEdit_}, editing_, editing);
  editing_ = editing;
  if (RefillOnModeChange()) {
    Fill();
    return;
  }
  SetRowChecks(*list_, editing);
}

void NoteListDlg::CheckAll() { CheckAllRows(*list_); }

void NoteListDlg::DeleteChecked() {
  if (!setup_.notes) return;
  if (list_->topLevelItemCount() == 0) {
    host_.ShowMessageBox(emptyMessage_);
    return;
  }
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    if (list_->topLevelItem(row)->checkState(0) != Qt::Checked) continue;
    const CScrap& note = NoteOfRow(row);
    setup_.notes->RemoveScrap(note.kind, note.start.value, note.end.value);
  }
  host_.ReapplyHighlightMarks();
  FillFrom(NotesAfterDeletion());
  host_.PostNotesChanged(false);
}

CScrapDlg::CScrapDlg(QWidget* owner, NoteDialogHost& host, const NoteListSetup& setup)
    : NoteListDlg(owner, host, setup, 196, u"삭제하려는 스크랩를 선택한 후 삭제를 해주세요. (MID:18)") {
  filters_[0] = AddButton(18, 54, 72, 30, 203, 204, 240, 240);
  filters_[1] = AddButton(90, 54, 72, 30, 197, 198, 239, 239);
  filters_[2] = AddButton(162, 54, 72, 30, 201, 202, 237, 237);
  filters_[3] = AddButton(234, 54, 74, 30, 199, 200, 236, 236);
  edit_ = AddButton(72, 510, 189, 30, 205, 206, 238, 238);
  list_->setGeometry(5, 100, 313, 391);
  list_->setColumnCount(3);
  // The figure and the date show whole at their widest, "100.0%" and a
  // full date; the note's text takes the rest.
  const int figureWidth = std::max(72, ColumnWidthFor(*list_, QStringLiteral("100.0%"), true));
  const int dateWidth = std::max(71, ColumnWidthFor(*list_, QStringLiteral("0000-00-00"), false));
  list_->setColumnWidth(0, figureWidth);
  list_->setColumnWidth(1, dateWidth);
  list_->setColumnWidth(2, list_->width() - figureWidth - dateWidth);
  for (int32_t filter = 0; filter < 4; ++filter)
    connect(filters_[filter], &QAbstractButton::clicked, this, [this, filter] { SetFilter(filter); });
  connect(edit_, &QAbstractButton::clicked, this, [this] { SetEditMode(true); });
  ShowFilterLooks();
  Fill();
}

void CScrapDlg::ShowFilterLooks() {
  static constexpr int kSelected[] = {204, 198, 202, 200};
  static constexpr int kImages[][4] = {
      {203, 204, 240, 240}, {197, 198, 239, 239}, {201, 202, 237, 237}, {199, 200, 236, 236}};
  for (int32_t filter = 0; filter < 4; ++filter) {
    if (filter == filter_) {
      filters_[filter]->LoadBitmaps(kSelected[filter]);
      filters_[filter]->SetHoverBitmap(kSelected[filter]);
    } else {
      const int* images = kImages[filter];
      filters_[filter]->LoadBitmaps(images[0], images[1], images[2]);
      filters_[filter]->SetHoverBitmap(images[3]);
    }
  }
}

void CScrapDlg::SetFilter(int32_t filter) {
  filter_ = filter;
  ShowFilterLooks();
  update();
  Fill();
}

void CScrapDlg::FillFrom(const std::vector<CScrap>& notes) {
  BeginFill(notes);
  for (size_t index = 0; index < shown_.size(); ++index) {
    const CScrap& note = shown_[index];
    if (note.kind < kNoteBookmark || note.kind > kNoteMemo) continue;
    if (filter_ != 0 && note.kind != filter_) continue;
    AddRow(index, {ToQString(note.percent) + u'%', ToQString(note.timeText).left(10), ToQString(note.text)},
           kKindImages[note.kind - 1]);
  }
  EndFill();
}

void CScrapDlg::DoubleClickRow(int row) {
  if (row < 0 || row >= list_->topLevelItemCount() || !setup_.engine) return;
  // The note's place, whose page the move finds: looked up here, a place
  // far into a book still being laid out would lay out every file before
  // it at once.
  host_.PostNavigate(Destination::At(MarkablePosition{NoteOfRow(row).start.value}));
  setup_.currentPage = 0;
}

CScrapPdfDlg::CScrapPdfDlg(QWidget* owner, NoteDialogHost& host, const NoteListSetup& setup)
    : NoteListDlg(owner, host, setup, 320, u"삭제하려는 북마크를 선택한 후 북마크 삭제를 해주세요. (MID:18)") {
  edit_ = AddButton(72, 507, 189, 30, 205, 206, 238, 238);
  list_->setGeometry(10, 49, 313, 442);
  list_->setColumnCount(2);
  list_->setColumnWidth(0, 180);
  list_->setColumnWidth(1, 120);
  connect(edit_, &QAbstractButton::clicked, this, [this] { SetEditMode(true); });
}

void CScrapPdfDlg::showEvent(QShowEvent* event) {
  NoteListDlg::showEvent(event);
  Fill();
  update();
}

void CScrapPdfDlg::FillFrom(const std::vector<CScrap>& notes) {
  BeginFill(notes);
  for (size_t index = 0; index < shown_.size(); ++index) {
    const CScrap& note = shown_[index];
    if (note.kind != kNoteBookmark) continue;
    AddRow(index, {QStringLiteral("  ") + ToQString(note.percent) + u'%', ToQString(note.timeText)}, 332);
  }
  EndFill();
}

void CScrapPdfDlg::DoubleClickRow(int row) {
  if (!setup_.notes) return;
  // A PDF book's reading position is its page: the note's start.
  if (row >= 0 && row < list_->topLevelItemCount())
    host_.PostNavigate(Destination::At(MarkablePosition{NoteOfRow(row).start.value}));
  accept();
}

}  // namespace Qorin
