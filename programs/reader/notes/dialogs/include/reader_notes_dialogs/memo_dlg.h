// `CMemoDlg`: the small modal window in which the reader writes or edits
// the memo of a text range.  It opens on a range (reading positions of the
// current book); a highlight or memo stored at exactly that range is
// edited (a highlight becomes a memo), any other range gets a new memo.
// Saving hands the memo to the current player through the host and tells
// the main window the notes changed; cancel and close change nothing.  The
// owner's own close (its ✕, the window manager's, a termination signal)
// ends the dialog too, and what was typed is then saved: the person closed
// the book, not the memo.
#pragma once

#include <QDateTime>

#include "reader/reader_host.h"
#include "reader_notes_dialogs/note_dialog_host.h"
#include "reader_notes_dialogs/skinned_note_dialog.h"

class QLabel;
class QPlainTextEdit;

namespace Qorin {

class CMemoDlg : public SkinnedNoteDialog {
 public:
  // `openedAt` is the time the date line shows.
  CMemoDlg(QWidget* owner, NoteDialogHost& host, int32_t start, int32_t end,
           QDateTime openedAt = QDateTime::currentDateTime());

  bool IsExisting() const { return existing_; }
  int32_t ExistingKind() const { return kind_; }
  QPlainTextEdit* Editor() const { return editor_; }
  QLabel* DateLine() const { return dateLine_; }
  lumeno::ui::CBitmapButtonTrans* SaveButton() const { return save_; }
  lumeno::ui::CBitmapButtonTrans* CancelButton() const { return cancel_; }
  lumeno::ui::CBitmapButtonTrans* CloseButton() const { return close_; }

  void Save();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Hands the memo as typed to the player and tells the main window.
  void HandOver();

  NoteDialogHost& host_;
  QWidget* owner_;
  int32_t start_;
  int32_t end_;
  bool existing_ = false;
  int32_t kind_ = kNoteMemo;
  QPlainTextEdit* editor_;
  QString stored_;  // the memo as the player holds it
  QLabel* dateLine_;
  lumeno::ui::CBitmapButtonTrans* save_;
  lumeno::ui::CBitmapButtonTrans* cancel_;
  lumeno::ui::CBitmapButtonTrans* close_;
};

}  // namespace Qorin
