// The main window's highlights: adding one for the selection (refused,
// with a message, where the library would refuse it), the memo dialog and
// the note lists run over the main window, and the marks re-applied from
// the library after notes changed.  The program's dialogs reach these
// through ReaderDialogs; the main window never draws a mark itself.
#pragma once

#include <cstdint>

#include "reader/note_list_runner.h"
#include "reader_notes_dialogs/note_dialog_host.h"

namespace Qorin {

class CLumenoDlg;
class ReaderDialogs;

// What the note dialogs ask of the main window and its current player.
class MainWindowNoteHost : public NoteDialogHost {
 public:
  MainWindowNoteHost(CLumenoDlg& window, ReaderDialogs& dialogs) : window_(window), dialogs_(dialogs) {}

  const std::vector<CScrap>& ScrapList() override;
  void ModifyScrap(int32_t kind, int32_t start, int32_t end, std::u16string_view memo) override;
  void AddScrap(int32_t kind, int32_t start, int32_t end, COLORREF colour, std::u16string_view memo,
                bool save) override;
  void ReapplyHighlightMarks() override;
  void PostNavigate(const Destination& destination) override;
  void PostNotesChanged(bool reapply) override;
  void ShowMessageBox(const std::u16string& text) override;
  void ShowMessage(int32_t id) override;

 private:
  CLumenoDlg& window_;
  ReaderDialogs& dialogs_;
};

// Yes when [start, end] may be highlighted; otherwise the message box
// tells the user, and nothing is drawn or recorded.
bool CheckHighlightOverlap(CLumenoDlg& window, ReaderDialogs& dialogs, int32_t start, int32_t end);
// Highlights the window's selection and tells the window the notes changed.
void AddSelectionHighlight(CLumenoDlg& window, ReaderDialogs& dialogs);
// Removes every mark, reloads the player's note list and draws it again.
void ReapplyHighlightMarks(CLumenoDlg& window);
// Draws the marks of the player's note list as it stands: an open has just
// read it, so reading it again would only double the open's work.
void ApplyHighlightMarks(CLumenoDlg& window);
void RunMemoDialog(CLumenoDlg& window, ReaderDialogs& dialogs, int32_t start, int32_t end);
// The note list a player asks for, over the main window.
void RunNoteListDialog(CLumenoDlg& window, ReaderDialogs& dialogs, const NoteListRequest& request);

}  // namespace Qorin
