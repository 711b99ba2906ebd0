// The EPUB family's search dialog; see search_dlg.h.
#include "reading_dialogs/search_dlg.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>

#include "reader_epub/iepub_reader.h"

namespace Qorin {

// Searches an EPUB-family book through its engine, which reports back to OnHit. The reports come
// per content file: one with a negative page gives the file's counts, and the hits after it are
// numbered within that file. OnHit adds up the counts to turn these into positions in the whole
// book. Ending the dialog clears the engine's marks.
CSearchDlg::CSearchDlg(QWidget* owner, ReadingDialogHost& host)
    : SearchDialogBase(owner, host, Layout{1067, 1068, 1069, 1075, 1065, 106, 314, 315}) {}

void CSearchDlg::showEvent(QShowEvent* event) {
  SearchDialogBase::showEvent(event);
  // Later show events must not overwrite the typed word or search again.
  if (opened_) return;
  opened_ = true;
  wordBox_->setText(word_);
  if (!word_.isEmpty()) Search();
}

void CSearchDlg::Search() {
  if (!TakeWord()) return;
  if (!engine_) {
    host_.ShowMessageBox(kNoBookMessage);
    reject();
    return;
  }
  // The hits of this word are already listed.
  if (word_ == lastWord_) return;
  lastWord_ = word_;
  hits_->clear();
  objectBase_ = 0;
  pageBase_ = 0;
  currentObjectCount_ = 0;
  engine_->ClearSearchDatas();
  const std::u16string word = word_.toStdU16String();
  engine_->Search(word.c_str(), &CSearchDlg::OnHit, this);
}

bool CSearchDlg::OnHit(void* userData, const char16_t*, int32_t pageCount, int32_t page, int32_t objectIndex,
                       const char16_t* excerpt) {
  auto* dialog = static_cast<CSearchDlg*>(userData);
  if (!dialog) return true;
  if (page < 0) {
    // The next content file: its object and page counts.
    dialog->objectBase_ += objectIndex;
    dialog->pageBase_ += pageCount;
    dialog->currentObjectCount_ = objectIndex;
    return true;
  }
  // The bases already include the current file, so its own count is taken off again. After files
  // of 10 and 8 pages, page 3 of the second gives 18 - 8 + 3 = 13, shown as "P 14".
  const int32_t bookPage = dialog->pageBase_ - pageCount + page;
  const int32_t position = dialog->objectBase_ - dialog->currentObjectCount_ + objectIndex;
  const QString text = excerpt ? QString::fromUtf16(excerpt) : QString();
  // An excerpt without the word as typed gives -1, which becomes 0.
  const qsizetype hitAt = std::max<qsizetype>(text.indexOf(dialog->word_, 0, Qt::CaseInsensitive), 0);
  // Numbered as the footer numbers pages, from 1.
  dialog->InsertHit(QStringLiteral("P %1").arg(bookPage + 1),
                    HitSnippet(text, hitAt, dialog->word_.size(), kSearchExcerptBefore, kSearchExcerptAfter), position);
  dialog->SelectWord();
  return true;
}

void CSearchDlg::done(int result) {
  // However the search ends, its marks leave the pages.
  if (engine_) engine_->ClearSearchDatas();
  lastWord_.clear();
  SearchDialogBase::done(result);
}

void CSearchDlg::DoubleClickRow(int row) {
  if (row < 0 || row >= hits_->topLevelItemCount()) return;
  host_.PostHideToolTip();
  host_.PostNavigate(Destination::AfterChange(Destination::Change::Font, MarkablePosition{RowData(row)}));
}

}  // namespace Qorin
