// The contents dialogs: `CContentsListDlg` lists the table of contents of
// an EPUB or KPC book from its engine wrapper, `CPopupDlg` that of an
// own-format book from its model, and `CContentsViewDlg` is the
// book-details card either list opens.  The lists never move the book
// themselves: a double-click (or Enter on the chosen entry) posts the main
// window a position code and value, and the list stays open.
#pragma once

#include <cstdint>
#include <optional>

#include "reader/costra_nav.h"
#include "reader_notes_dialogs/skinned_note_dialog.h"
#include "reading_dialogs/reading_dialog_host.h"

class QTreeWidget;

namespace Qorin {

class QzxBook;

inline constexpr char16_t kNoContentsText[] = u"목차 정보가 없습니다.";

// What the two lists share: background, close and details buttons, the
// one-column list, the book's title in the header, and the keys.
class ContentsListBase : public SkinnedNoteDialog {
 public:
  QTreeWidget* List() const { return list_; }
  lumeno::ui::CBitmapButtonTrans* DetailsButton() const { return details_; }
  // Moves the book to a row's entry; rows that lead nowhere do nothing.
  virtual void DoubleClickRow(int row) = 0;
  // Runs the book-details card of the current book.
  void ShowDetails();

 protected:
  ContentsListBase(QWidget* owner, ReadingDialogHost& host, const char16_t* column);
  // Empties the list; AddRow appends; FinishFill lists the empty text when
  // nothing was added and selects the row of the entry shown now in a
  // longer list.
  void BeginFill();
  void AddRow(const QString& text, const QVariant& data);
  void FinishFill(int shownRow);
  // Whether a row is one of the book's entries (not the empty text).
  bool IsEntryRow(int row) const;

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  ReadingDialogHost& host_;
  QTreeWidget* list_;
  lumeno::ui::CBitmapButtonTrans* close_;
  lumeno::ui::CBitmapButtonTrans* details_;

 private:
  bool empty_ = true;
};

class CContentsListDlg : public ContentsListBase {
 public:
  CContentsListDlg(QWidget* owner, ReadingDialogHost& host);

  // Set before the dialog runs; the list is filled from the wrapper.
  void SetEngine(COstraNav* engine);
  void DoubleClickRow(int row) override;

 private:
  void Fill();
  // The content file and anchor a row's entry names; none for a row
  // without a target.
  std::optional<Destination::Link> TargetOfRow(int row) const;
  // The page a row's entry leads to, none when it leads nowhere.
  std::optional<PageIndex> PageOfRow(int row);

  COstraNav* engine_ = nullptr;
};

class CPopupDlg : public ContentsListBase {
 public:
  CPopupDlg(QWidget* owner, ReadingDialogHost& host);

  // Set before the dialog is shown; the list is filled each time it shows.
  void SetBook(QzxBook* book);
  void DoubleClickRow(int row) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Fill();

  QzxBook* book_ = nullptr;
};

class CContentsViewDlg : public SkinnedNoteDialog {
 public:
  CContentsViewDlg(QWidget* owner, BookDetails details);
  const BookDetails& Details() const { return details_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BookDetails details_;
};

}  // namespace Qorin
