// `CMemoDlg`: the small modal window in which the reader writes or edits
// the memo of a text range.  It opens on a range (reading positions of the
// current book); a highlight or memo stored at exactly that range is
// edited (a highlight becomes a memo), any other range gets a new memo.
// Saving hands the memo to the current player through the host and tells
// the main window the notes changed; cancel and close change nothing.  The
// owner's own close (its ✕, the window manager's, a termination signal)
// ends the dialog too, and what was typed is then saved: the person closed
// the book, not the memo.  The edit box takes no more than the memo record
// keeps, and a notice over it says so when text offered was cut.
#pragma once

#include <QDateTime>

#include "reader/reader_host.h"
#include "reader_notes_dialogs/memo_edit.h"
#include "reader_notes_dialogs/note_dialog_host.h"
#include "reader_notes_dialogs/skinned_note_dialog.h"

class QLabel;
class QTimer;

namespace lumeno::ui {
class ToastPanel;
}

namespace Qorin {

// The memo record's width, less its terminator, in UTF-16 units.
inline constexpr int kMemoCapacity = 1023;

class CMemoDlg : public SkinnedNoteDialog {
 public:
  // `openedAt` is the time the date line shows.
  CMemoDlg(QWidget* owner, NoteDialogHost& host, int32_t start, int32_t end,
           QDateTime openedAt = QDateTime::currentDateTime());

  bool IsExisting() const { return existing_; }
  int32_t ExistingKind() const { return kind_; }
  MemoEdit* Editor() const { return editor_; }
  QLabel* DateLine() const { return dateLine_; }
  // The notice that text offered was cut; shown for a moment after a cut.
  lumeno::ui::ToastPanel* CutNotice() const { return cutNotice_; }
  lumeno::ui::CBitmapButtonTrans* SaveButton() const { return save_; }
  lumeno::ui::CBitmapButtonTrans* CancelButton() const { return cancel_; }
  lumeno::ui::CBitmapButtonTrans* CloseButton() const { return close_; }

  void Save();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Hands the memo as typed to the player and tells the main window.
  void HandOver();
  void ShowCutNotice();

  NoteDialogHost& host_;
  QWidget* owner_;
  int32_t start_;
  int32_t end_;
  bool existing_ = false;
  int32_t kind_ = kNoteMemo;
  MemoEdit* editor_;
  QString stored_;  // the memo as the player holds it
  QLabel* dateLine_;
  lumeno::ui::ToastPanel* cutNotice_;
  QTimer* cutNoticeTimer_;
  lumeno::ui::CBitmapButtonTrans* save_;
  lumeno::ui::CBitmapButtonTrans* cancel_;
  lumeno::ui::CBitmapButtonTrans* close_;
};

}  // namespace Qorin
