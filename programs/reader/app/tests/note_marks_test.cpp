// The main window's highlights: a selection is highlighted only where the
// library would keep it, the window is told the notes changed, and re-applying
// draws what the library holds; a note list's row moves the window's book.
#include "reader_app/note_marks.h"

#include "reader_app/page_slider.h"
#include "reader_notes/shelvane_read_info_context.h"
#include "reader_notes_dialogs/note_list_dlg.h"
#include "reader_notes_testing/fake_book_nav.h"
#include "reader_notes_testing/fake_shelvane.h"
#include "window_fixture.h"

namespace Qorin::testing {
namespace {

bool Called(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

CScrap Mark(int32_t kind, int32_t start, int32_t end) {
  CScrap note;
  note.kind = kind;
  note.start = {start};
  note.end = {end};
  return note;
}

class NoteMarksTest : public WindowTest {
 protected:
  // Selects positions 200..321 with a drag, as a reader does.
  void SelectText() {
    player->hitAreas = {{QRect(0, 0, 2000, 2000), 2}};
    Press({150, 400});
    HoldLongEnough();
    Move({200, 400});
    Move({320, 410});
    Release({320, 410});
    ASSERT_EQ(window->SelectionStart(), 200);
    ASSERT_EQ(window->SelectionEnd(), 321);
  }
};

TEST_F(NoteMarksTest, SelectionTouchingAStoredNoteIsRefusedWithAMessage) {
  StartWindow("marks.epub");
  const std::vector<CScrap> refused[] = {
      {Mark(kNoteHighlight, 200, 321)},  // the same range
      {Mark(kNoteMemo, 150, 250)},       // holds its start
      {Mark(kNoteHighlight, 250, 260)},  // inside it
  };
  SelectText();
  for (const std::vector<CScrap>& notes : refused) {
    player->scraps = notes;
    dialogs.calls.clear();
    AddSelectionHighlight(*window, dialogs);
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"Box 이미 스크랩된 위치를 다시 스크랩 할 수 없습니다."}));
  }
  for (const std::string& action : player->actions) EXPECT_NE(action.rfind("AddScrap", 0), 0u) << action;
}

TEST_F(NoteMarksTest, FreeSelectionIsHighlightedSavedAndTheMarksReapplied) {
  StartWindow("marks.epub");
  SelectText();
  player->scraps = {Mark(kNoteBookmark, 250, 250), Mark(kNoteMemo, 500, 600)};
  player->stored = player->scraps;
  dialogs.calls.clear();
  AddSelectionHighlight(*window, dialogs);
  EXPECT_TRUE(Called(player->actions, "AddScrap 2 200-321 " + std::to_string(kHighlightColour) + " save"));
  // The window hears that the notes changed and has the marks re-applied.
  ASSERT_TRUE(WaitUntil([&] { return dialogs.Has("ReapplyHighlightMarks"); }));

  player->actions.clear();
  ReapplyHighlightMarks(*window);
  EXPECT_EQ(player->actions, (std::vector<std::string>{
                                 "RemoveScrapMark 500-600",
                                 "ReloadScrapList",
                                 "AddScrap 3 500-600 " + std::to_string(kMemoColour),
                                 "AddScrap 2 200-321 " + std::to_string(kHighlightColour),
                             }));
}

TEST_F(NoteMarksTest, ANoteRowMovesTheWindowToTheNotesPlace) {
  StartWindow("notes.epub", 40);
  fakes::FakeBookNav nav;  // ten objects a page
  fakes::FakeShelvaneStore store;
  ShelvaneReadInfoContext notes(store.NewTable(), nav, u"/b/1234567.bpdf", u"");
  player->scraps = {Mark(kNoteBookmark, 33, 33)};
  MainWindowNoteHost host(*window, dialogs);
  CScrapDlg list(window.get(), host, NoteListSetup{&nav, false, 0, nullptr});
  CScrapPdfDlg pdfList(window.get(), host, NoteListSetup{&nav, false, 0, &notes});
  pdfList.show();  // it fills its rows when shown
  // Both lists ask for the note's start, whose page the player finds (this
  // player's places are its pages, as a PDF book's are).
  const struct {
    NoteListDlg* list;
    int expectedPage;
  } cases[] = {{&list, 33}, {&pdfList, 33}};
  for (const auto& c : cases) {
    window->FirstPage();
    c.list->DoubleClickRow(0);
    QApplication::processEvents();
    EXPECT_EQ(Shown(), c.expectedPage);
    EXPECT_EQ(window->Slider()->value(), c.expectedPage);
  }
}

}  // namespace
}  // namespace Qorin::testing
