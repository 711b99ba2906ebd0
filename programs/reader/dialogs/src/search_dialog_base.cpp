// The search dialogs' shared controls; see search_dlg.h.
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include "reading_dialogs/search_dlg.h"

namespace Qorin {

namespace {
// Holds what both search dialogs share: the buttons, word box, hit list and web look-ups. The
// search button, or Enter outside the list, calls the derived Search, which takes the word through
// TakeWord and adds rows with InsertHit. Each row carries a number that RowData gives back when
// the derived DoubleClickRow moves the book. word_ links the parts: TakeWord sets it, and the
// look-ups use it.
constexpr int kDataRole = Qt::UserRole;
}

SearchDialogBase::SearchDialogBase(QWidget* owner, ReadingDialogHost& host, const Layout& layout)
    : SkinnedNoteDialog(owner, 182, 321, 462), host_(host) {
  close_ = AddButton(281, 12, 16, 16, 138, 335, 336, 336);
  close_->setObjectName(QStringLiteral("2"));
  // The text search is the only kind: its button always shows as chosen.
  body_ = AddButton(15, 52, 72, 30, 192, 0, 0, 192);
  body_->setObjectName(QString::number(layout.bodyId));
  lookups_[int(WebLookup::KoreanDictionary)] = AddButton(87, 52, 72, 30, 189, 190, 283, 283);
  lookups_[int(WebLookup::EnglishDictionary)] = AddButton(159, 52, 72, 30, 187, 188, 282, 282);
  lookups_[int(WebLookup::Encyclopedia)] = AddButton(231, 52, 74, 30, 185, 186, 281, 281);
  // The order must follow the WebLookup values, since the loop below uses one index for the
  // button, its id and the service it opens.
  const int lookupIds[] = {layout.koreanId, layout.englishId, layout.encyclopediaId};
  for (int service = 0; service < 3; ++service) {
    lookups_[service]->setObjectName(QString::number(lookupIds[service]));
    connect(lookups_[service], &QAbstractButton::clicked, this, [this, service] { LookUp(WebLookup(service)); });
  }
  wordBox_ = new QLineEdit(this);
  wordBox_->setObjectName(QString::number(layout.wordBoxId));
  wordBox_->setGeometry(19, layout.wordBoxTop, 241, 22);
  search_ = AddButton(263, 102, 42, 30, 193, 279, 280, 280);
  search_->setObjectName(QStringLiteral("1015"));
  hits_ = new QTreeWidget(this);
  hits_->setObjectName(QStringLiteral("1073"));
  hits_->setGeometry(3, 143, layout.listWidth, layout.listHeight);
  hits_->setRootIsDecorated(false);
  hits_->setIndentation(0);
  hits_->setSelectionBehavior(QAbstractItemView::SelectRows);
  hits_->setAllColumnsShowFocus(true);
  hits_->setColumnCount(2);
  hits_->setHeaderLabels({QStringLiteral("페이지"), QStringLiteral("내용")});
  hits_->setColumnWidth(0, 48);
  hits_->setColumnWidth(1, 240);
  StyleList(*hits_);

  connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(body_, &QAbstractButton::clicked, this, [this] { body_->update(); });
  connect(search_, &QAbstractButton::clicked, this, [this] { Search(); });
  connect(hits_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { DoubleClickRow(hits_->indexOfTopLevelItem(item)); });
  // A single click goes to the hit too, so one double-click runs DoubleClickRow more than once and
  // it must bear repeats.
  connect(hits_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { DoubleClickRow(hits_->indexOfTopLevelItem(item)); });
}

// Replaces word_ even when it returns false, so a rejected word is also what the look-ups then
// use.
bool SearchDialogBase::TakeWord() {
  const CheckedSearchWord checked = CheckSearchWord(wordBox_->text());
  word_ = checked.word;
  switch (checked.verdict) {
    case CheckedSearchWord::kEmpty:
      host_.ShowMessageBox(kEmptyWordMessage);
      return false;
    case CheckedSearchWord::kTooLong:
      host_.ShowMessageBox(TooLongWordMessage());
      // The box gets the cut word back: after 45 typed characters it holds the first 30, which the
      // next search accepts.
      wordBox_->setText(word_);
      return false;
    case CheckedSearchWord::kOk:
      return true;
  }
  return false;
}

// The list takes ownership of the item.
void SearchDialogBase::InsertHit(const QString& page, const QString& text, int32_t data) {
  auto* item = new QTreeWidgetItem(QStringList{page, text});
  item->setData(0, kDataRole, data);
  hits_->addTopLevelItem(item);
}

// Does not check the row; callers must make sure it exists first.
int32_t SearchDialogBase::RowData(int row) const { return hits_->topLevelItem(row)->data(0, kDataRole).toInt(); }

void SearchDialogBase::SelectWord() {
  wordBox_->selectAll();  // the cursor ends at the word's end, in view
}

// Looks up the word last taken by TakeWord; text typed since then has no effect until the next
// search.
void SearchDialogBase::LookUp(WebLookup service) {
  host_.OpenAddress(WebLookupAddress(service, word_.toStdU16String()));
}

void SearchDialogBase::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // In the list Enter opens the chosen hit; elsewhere it searches.
    if (focusWidget() == hits_ && hits_->currentItem()) DoubleClickRow(hits_->indexOfTopLevelItem(hits_->currentItem()));
    else Search();
  } else {
    SkinnedNoteDialog::keyPressEvent(event);  // Escape closes
  }
}

}  // namespace Qorin
