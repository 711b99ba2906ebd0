// The main window's highlights; see note_marks.h.
#include "reader_app/note_marks.h"

#include "reader_app/lumeno_dlg.h"
#include "reader_app/reader_dialogs.h"
#include "reader_app/reader_events.h"
#include "reader_notes/highlight_overlap.h"
#include "reader_notes_dialogs/memo_dlg.h"
#include "reader_notes_dialogs/note_list_dlg.h"
#include "reader_xml_dialogs/scrap_qzx_dlg.h"

namespace Qorin {

namespace {

// Connects the note dialogs to the main window's current player and keeps the highlight marks on
// its pages in step with its note list. Each dialog run gets its own host object, which passes
// changes on to the window's host or posts them to the window as messages. Rebuilding the marks
// takes the old ones off, reloads the list and marks the pages again from what it then holds. The
// player is looked up afresh on each call, and without one the list reads as empty and changes are
// dropped.
const std::vector<CScrap> kNoNotes;

// Notes the player has not placed yet carry no mark: it marks them itself
// once their content file is laid out.
bool IsMark(const CScrap& note) { return note.placed && IsMarkKind(note.kind); }

struct Mark {
  int32_t kind;
  int32_t start;
  int32_t end;
};

// The marked notes of the player's list, copied out: marking, or a reload,
// replaces the list the player hands out.  Only the ranges are copied, not
// every note with its texts.
std::vector<Mark> MarksOf(COstra& player) {
  std::vector<Mark> marks;
  for (const CScrap& note : player.GetScrapList())
    if (IsMark(note)) marks.push_back({note.kind, note.start.value, note.end.value});
  return marks;
}

}  // namespace

// Returns a reference, so the case without a player needs a list that outlives the call; a caller
// must not keep the reference across marking or a reload.
const std::vector<CScrap>& MainWindowNoteHost::ScrapList() {
  COstra* player = window_.Host().CurrentPlayer();
  return player ? player->GetScrapList() : kNoNotes;
}

void MainWindowNoteHost::ModifyScrap(int32_t kind, int32_t start, int32_t end, std::u16string_view memo) {
  if (window_.Host().CurrentPlayer()) window_.Host().ModifyScrap(kind, start, end, memo);
}

void MainWindowNoteHost::AddScrap(int32_t kind, int32_t start, int32_t end, COLORREF colour, std::u16string_view memo,
                                  bool save) {
  if (window_.Host().CurrentPlayer()) window_.Host().AddScrap(kind, start, end, colour, memo, save);
}

void MainWindowNoteHost::ReapplyHighlightMarks() { Qorin::ReapplyHighlightMarks(window_); }

void MainWindowNoteHost::PostNavigate(const Destination& destination) { PostNavigateEvent(&window_, destination); }

void MainWindowNoteHost::PostNotesChanged(bool reapply) {
  PostReaderMessage(&window_, WM_NOTES_CHANGED, 0, reapply ? 1 : 0);
}

void MainWindowNoteHost::ShowMessageBox(const std::u16string& text) { dialogs_.ShowMessageBox(text); }

void MainWindowNoteHost::ShowMessage(int32_t id) { window_.Host().Config().messages.ShowMessage(0, id); }

// True means the range may be highlighted. It is also true without a player, so that case has to
// be checked separately, as AddSelectionHighlight does first.
bool CheckHighlightOverlap(CLumenoDlg& window, ReaderDialogs& dialogs, int32_t start, int32_t end) {
  COstra* player = window.Host().CurrentPlayer();
  if (!player || !FindCollidingNote(player->GetScrapList(), ObjectIndex{start}, ObjectIndex{end})) return true;
  dialogs.ShowMessageBox(u"이미 스크랩된 위치를 다시 스크랩 할 수 없습니다.");
  return false;
}

void AddSelectionHighlight(CLumenoDlg& window, ReaderDialogs& dialogs) {
  if (!window.Host().CurrentPlayer()) return;
  const int32_t start = window.SelectionStart();
  const int32_t end = window.SelectionEnd();
  if (!CheckHighlightOverlap(window, dialogs, start, end)) return;
  window.Host().AddScrap(kNoteHighlight, start, end, kHighlightColour, u"", true);
  PostReaderMessage(&window, WM_NOTES_CHANGED, 0, 1);
}

void ReapplyHighlightMarks(CLumenoDlg& window) {
  COstra* player = window.Host().CurrentPlayer();
  if (!player) return;
  // The old marks must go before the reload: their ranges come from the old list, and a note gone
  // from the new one would leave its mark behind.
  for (const Mark& mark : MarksOf(*player)) player->RemoveScrapMark(mark.start, mark.end);
  player->ReloadScrapList();
  ApplyHighlightMarks(window);
}

void ApplyHighlightMarks(CLumenoDlg& window) {
  COstra* player = window.Host().CurrentPlayer();
  if (!player) return;
  // These notes are in the list already, so save is false and the memo is left empty; only kind,
  // range and colour matter here.
  for (const Mark& mark : MarksOf(*player))
    window.Host().AddScrap(mark.kind, mark.start, mark.end, MarkColourOf(mark.kind), u"", false);
}

void RunMemoDialog(CLumenoDlg& window, ReaderDialogs& dialogs, int32_t start, int32_t end) {
  if (!window.Host().CurrentPlayer()) return;
  // Declared before the dialog, so it is destroyed after the dialog that uses it.
  MainWindowNoteHost host(window, dialogs);
  CMemoDlg dialog(&window, host, start, end);
  dialog.exec();
}

void RunNoteListDialog(CLumenoDlg& window, ReaderDialogs& dialogs, const NoteListRequest& request) {
  MainWindowNoteHost host(window, dialogs);
  const NoteListSetup setup{request.engine, request.twoPage, request.currentPage, request.notes};
  // A list whose stored notes could not be read is not the book's list: an
  // empty one would read as a book without notes.
  const auto tellUnread = [&] {
    if (request.notes && request.notes->StoredNotesUnread())
      host.ShowMessageBox(
          u"독서 기록 파일을 지금 읽을 수 없어 저장된 책갈피, 형광펜과 메모를 보여 드리지 못합니다.\r\n"
          u"목록에는 아직 저장을 기다리는 것만 보입니다. 잠시 뒤 목록을 다시 열어 주세요.");
  };
  // Tested first, so these bookmarks win even when bookmarksOnly is set; this list uses neither
  // setup nor the unread message.
  if (request.qzxBookmarks) {
    CScrapQzxDlg dialog(&window, host, *request.qzxBookmarks, request.imageCount, request.imageView);
    dialog.exec();
  } else if (request.bookmarksOnly) {
    CScrapPdfDlg dialog(&window, host, setup);
    tellUnread();
    dialog.exec();
  } else {
    CScrapDlg dialog(&window, host, setup);
    tellUnread();
    dialog.exec();
  }
}

}  // namespace Qorin
