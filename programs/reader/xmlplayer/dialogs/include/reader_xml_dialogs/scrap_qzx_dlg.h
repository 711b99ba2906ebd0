// CScrapQzxDlg: the bookmark list of a book the own-format player opened
// (text books and image books).  It lists the book's bookmarks, one row
// each with its position in percent and its text ("Page n" in the image
// view), ordered by where they lead; a double-click sends the row's
// bookmark to the main window (GoTo with the bookmark code) and ends the
// dialog; in edit mode ticked bookmarks are deleted from the player's
// bookmark list, which saves the reading-position file itself, and the
// main window is told the notes changed so it redraws its bookmark mark.
//
// It shares the frame, the skin and the buttons of the other note lists
// (SkinnedNoteDialog) and reaches the main window through the same
// NoteDialogHost.
#pragma once

#include <cstdint>
#include <vector>

#include "reader_notes_dialogs/note_dialog_host.h"
#include "reader_notes_dialogs/skinned_note_dialog.h"
#include "reader_xml/bookmark_rows.h"

class QTreeWidget;

namespace Qorin {

class CScrapQzxDlg : public SkinnedNoteDialog {
 public:
  // `bookmarks` must outlive the dialog; `imageCount` is the image book's
  // image count (0 for text books), `imageView` whether the window shows
  // an image book.
  CScrapQzxDlg(QWidget* owner, NoteDialogHost& host, QzxBookmarkList& bookmarks, int32_t imageCount, bool imageView);

  QTreeWidget* List() const { return list_; }
  lumeno::ui::CBitmapButtonTrans* EditButton() const { return edit_; }
  lumeno::ui::CBitmapButtonTrans* SelectAllButton() const { return selectAll_; }
  lumeno::ui::CBitmapButtonTrans* DeleteButton() const { return delete_; }
  lumeno::ui::CBitmapButtonTrans* CancelButton() const { return cancel_; }
  bool InEditMode() const { return editing_; }

  // Lists the bookmarks again and selects the first row.
  void FillList();
  void SetEditMode(bool editing);
  void SelectAll();
  void DeleteTicked();
  void DoubleClickRow(int row);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  NoteDialogHost& host_;
  QzxBookmarkList& bookmarks_;
  int32_t imageCount_;
  bool imageView_;
  bool editing_ = false;
  QTreeWidget* list_;
  lumeno::ui::CBitmapButtonTrans* close_;
  lumeno::ui::CBitmapButtonTrans* edit_;
  lumeno::ui::CBitmapButtonTrans* selectAll_;
  lumeno::ui::CBitmapButtonTrans* delete_;
  lumeno::ui::CBitmapButtonTrans* cancel_;
};

}  // namespace Qorin
