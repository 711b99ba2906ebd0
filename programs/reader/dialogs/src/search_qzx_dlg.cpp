// The own-format book's search dialog; see search_qzx_dlg.h.
#include "reading_dialogs/search_qzx_dlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>

#include "imagebook/qzx_image_book.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

namespace {
// A hit's excerpt: the text from this many objects before the hit, this long.
constexpr int32_t kExcerptBefore = 5;
// Counts from the excerpt's start, so it covers the lead-in, the hit and the text after it.
constexpr int32_t kExcerptLength = 40;
}  // namespace

CSearchQzxDlg::CSearchQzxDlg(QWidget* owner, ReadingDialogHost& host)
    : SearchDialogBase(owner, host, Layout{1104, 1067, 1068, 1069, 1105, 108, 315, 316}) {
  SetEdgeFrame(QColor(0x46, 0x47, 0x4B), 3);
  // The base class wired this button straight to reject, which would end the dialog with the
  // book's marks still on.
  disconnect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(close_, &QAbstractButton::clicked, this, [this] { OnCloseButton(); });
}

// The book's pages count from 1.
void CSearchQzxDlg::PostRedraw(const QzxBook& book) {
  host_.PostNavigate(Destination::AtPage(PageIndex{book.currentTextPage - 1}));
}

void CSearchQzxDlg::showEvent(QShowEvent* event) {
  SearchDialogBase::showEvent(event);
  if (searchedBook_) {
    // Shown again for the same book, the dialog keeps its hits and turns the marks back on. For
    // another book the rows are dropped, as their positions belong to the old one.
    if (searchedBook_ == currentBook_) {
      searchedBook_->searchDisplay = 1;
      if (hits_->topLevelItemCount() > 0 && searchedBook_->kind == kQzxTextBook) PostRedraw(*searchedBook_);
    } else {
      hits_->clear();
      searchedBook_ = nullptr;
    }
  }
  wordBox_->setFocus();
  wordBox_->selectAll();
}

// Needs currentBook_ to be set; Search checks that before it lists hits. An image book that is not
// a QzxImageBook shows the paper page number itself.
QString CSearchQzxDlg::PageText(int32_t object) const {
  if (currentBook_->kind == kQzxImageBookKind) {
    const int32_t paperPage = currentBook_->PaperPageOfObject(object);
    const auto* images = dynamic_cast<const QzxImageBook*>(currentBook_->imageBook.get());
    return QStringLiteral("P %1").arg(images ? images->ImageIndexOfPage(paperPage) : paperPage);
  }
  return QStringLiteral("P %1").arg(currentBook_->PageOfObject(object));
}

void CSearchQzxDlg::Search() {
  if (!TakeWord()) return;
  // Only the copy loses its spaces: "ab cd" is searched as "abcd", while word_ keeps them for the
  // look-ups.
  QString searched = word_;
  searched.remove(u' ');
  if (!currentBook_) {
    host_.ShowMessageBox(kNoBookMessage);
    close();
    return;
  }
  searchedBook_ = currentBook_;
  searchedBook_->searchDisplay = 1;
  hits_->clear();
  // Only -1 is a failure; a search without hits shows no message and leaves the list empty.
  if (FindTextInQzxBook(*searchedBook_, searched.toStdU16String()) == -1) {
    host_.ShowMessageBox(kSearchFailedMessage);
    return;
  }
  const std::vector<uint32_t>& found = searchedBook_->searchHits;
  for (const uint32_t hit : found) {
    const int32_t object = int32_t(hit);
    // A hit at object 100 starts its excerpt at 95 and lies at 5 in it; one at object 3 starts at
    // 0 and lies at 3. Being less than kExcerptBefore, that 3 tells HitSnippet that the excerpt
    // does not begin inside a word.
    const int32_t from = std::max(0, object - kExcerptBefore);
    const QString excerpt = QString::fromStdU16String(searchedBook_->GetText(from, kExcerptLength));
    const qsizetype hitAt = object - from;
    InsertHit(PageText(object),
              HitSnippet(excerpt, hitAt, word_.size(), kExcerptBefore, kExcerptLength - hitAt - word_.size()), object);
  }
  SelectWord();
  // Redraws the current page so that its hits appear marked; the book does not move to the first
  // hit.
  if (!found.empty() && searchedBook_->kind == kQzxTextBook) PostRedraw(*searchedBook_);
}

void CSearchQzxDlg::DoubleClickRow(int row) {
  if (row < 0 || row >= hits_->topLevelItemCount()) return;
  host_.PostNavigate(Destination::AfterChange(Destination::Change::Font, MarkablePosition{RowData(row)}));
}

// Ignoring the event keeps the window system's close from ending the dialog by itself; reject in
// OnCloseButton does that.
void CSearchQzxDlg::closeEvent(QCloseEvent* event) {
  if (searchedBook_ && searchedBook_ == currentBook_) {
    searchedBook_->searchDisplay = 0;
    if (searchedBook_->kind == kQzxTextBook) PostRedraw(*searchedBook_);
  }
  event->ignore();  // the dialog ends through the "X" button's handling
  OnCloseButton();
}

void CSearchQzxDlg::OnCloseButton() {
  // Without a search there are no marks to take off, and the dialog just ends.
  if (searchedBook_ && searchedBook_ == currentBook_) {
    searchedBook_->searchDisplay = 0;
    PostRedraw(*searchedBook_);
  }
  reject();
}

void CSearchQzxDlg::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (event->key() == Qt::Key_Escape || (control && event->key() == Qt::Key_F)) {
    // Goes through closeEvent, so that Escape and Ctrl+F also turn the marks off.
    close();
  } else {
    SearchDialogBase::keyPressEvent(event);
  }
}

}  // namespace Qorin
