// `CMemoDlg`: the small modal window in which the reader writes or edits
// the memo of a text range.  It opens on a range (reading positions of the
// current book); a highlight or memo stored at exactly that range is
// edited (a highlight becomes a memo), any other range gets a new memo.
// Saving hands the memo to the current player through the host and tells
// the main window the notes changed; cancel and close change nothing.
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

 private:
  NoteDialogHost& host_;
  int32_t start_;
  int32_t end_;
  bool existing_ = false;
  int32_t kind_ = kNoteMemo;
  QPlainTextEdit* editor_;
  QLabel* dateLine_;
  lumeno::ui::CBitmapButtonTrans* save_;
  lumeno::ui::CBitmapButtonTrans* cancel_;
  lumeno::ui::CBitmapButtonTrans* close_;
};

}  // namespace Qorin
