// `CSearchQzxDlg`: the full-text search of an own-format book.  It searches
// the book model, lists every hit in document order with its page and the
// text around it, and a double-click moves the book to the hit through the
// main window.  While it shows a book's hits the book's search display flag
// is on, so the pages draw the hits marked; closing turns it off and has
// the main window redraw.  The look-up buttons open the last searched word
// on the web.
#pragma once

#include "reading_dialogs/search_dlg.h"

namespace Qorin {

class QzxBook;

class CSearchQzxDlg : public SearchDialogBase {
 public:
  CSearchQzxDlg(QWidget* owner, ReadingDialogHost& host);

  // The player's book model; set before the dialog runs.
  void SetBook(QzxBook* book) { currentBook_ = book; }
  QzxBook* SearchedBook() const { return searchedBook_; }

  void Search() override;
  void DoubleClickRow(int row) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The "X" button: the searched book's marks go and the dialog ends.
  void OnCloseButton();
  void PostRedraw(const QzxBook& book);
  QString PageText(int32_t object) const;

  QzxBook* currentBook_ = nullptr;
  QzxBook* searchedBook_ = nullptr;
};

}  // namespace Qorin
