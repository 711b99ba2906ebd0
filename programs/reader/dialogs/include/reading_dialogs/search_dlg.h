// `CSearchDlg`: the text search of EPUB and KPC books.  The engine wrapper
// searches every content file and reports each hit; the dialog lists them
// in reading order with their book page (numbered as the footer numbers it)
// and excerpt, and a click, a double-click or Enter on a hit moves the book
// there through the main window.  Three buttons look the word up on the
// web.  Search runs on the search button or Enter in the word box; the same
// word again keeps the listed hits.  However the dialog ends, the hit marks
// leave the pages.
#pragma once

#include <QString>
#include <cstdint>

#include "reader_notes_dialogs/skinned_note_dialog.h"
#include "reading_dialogs/reading_dialog_host.h"
#include "reading_dialogs/search_word.h"

class QLineEdit;
class QTreeWidget;

namespace Qorin {

class IEpubReader;

// The search dialogs' common parts: the look-up buttons, the word box, the
// search button and the hit list, placed alike in both.
class SearchDialogBase : public SkinnedNoteDialog {
 public:
  QLineEdit* WordBox() const { return wordBox_; }
  QTreeWidget* HitList() const { return hits_; }
  lumeno::ui::CBitmapButtonTrans* SearchButton() const { return search_; }
  lumeno::ui::CBitmapButtonTrans* LookupButton(WebLookup service) const { return lookups_[int(service)]; }
  lumeno::ui::CBitmapButtonTrans* CloseButton() const { return close_; }
  // The word the look-ups use: the caller's word or the last one searched.
  const QString& Word() const { return word_; }

  virtual void Search() = 0;
  // Moves the book to a listed hit (a click, a double-click or Enter on it).
  virtual void DoubleClickRow(int row) = 0;

 protected:
  // The control identifiers (kept as the controls' object names) and the
  // few pixels in which the two dialogs differ.
  struct Layout {
    int bodyId, koreanId, englishId, encyclopediaId, wordBoxId;
    int wordBoxTop, listWidth, listHeight;
  };
  SearchDialogBase(QWidget* owner, ReadingDialogHost& host, const Layout& layout);
  // Reads and checks the box: the checked word, or none (after its message)
  // when the word is empty or too long.
  bool TakeWord();
  // Adds a hit as the last row: hits are listed in reading order.
  void InsertHit(const QString& page, const QString& text, int32_t data);
  int32_t RowData(int row) const;
  void SelectWord();
  void LookUp(WebLookup service);

  void keyPressEvent(QKeyEvent* event) override;

  ReadingDialogHost& host_;
  QString word_;
  QLineEdit* wordBox_;
  QTreeWidget* hits_;
  lumeno::ui::CBitmapButtonTrans* close_;
  lumeno::ui::CBitmapButtonTrans* body_;
  lumeno::ui::CBitmapButtonTrans* lookups_[3];
  lumeno::ui::CBitmapButtonTrans* search_;
};

class CSearchDlg : public SearchDialogBase {
 public:
  CSearchDlg(QWidget* owner, ReadingDialogHost& host);

  // Set before the dialog runs.
  void SetEngine(IEpubReader* engine) { engine_ = engine; }
  void SetWord(const QString& word) { word_ = word; }

  void Search() override;
  void DoubleClickRow(int row) override;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static bool OnHit(void* userData, const char16_t* name, int32_t pageCount, int32_t page, int32_t objectIndex,
                    const char16_t* excerpt);

  IEpubReader* engine_ = nullptr;
  QString lastWord_;
  int32_t objectBase_ = 0;
  int32_t pageBase_ = 0;
  int32_t currentObjectCount_ = 0;
  bool opened_ = false;
};

}  // namespace Qorin
