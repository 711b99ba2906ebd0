// The note lists: filters, order, the navigation codes, edit mode and
// deletion through the note context, and the list refilled afterwards.
#include "reader_notes_dialogs/note_list_dlg.h"

#include <QTreeWidget>
#include <algorithm>
#include <string>

#include "platform/text.h"
#include "reader_notes/shelvane_read_info_context.h"
#include "reader_notes_dialogs_testing/recording_host.h"
#include "reader_notes_testing/fake_book_nav.h"
#include "reader_notes_testing/fake_shelvane.h"

namespace Qorin {
namespace {

using testing::Note;
using testing::RecordingHost;

// Reads the rows in the order the list shows them, so a comparison checks the sorting as well as
// the contents.
std::vector<std::u16string> FirstColumn(const NoteListDlg& dialog) {
  std::vector<std::u16string> texts;
  for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
    texts.push_back(dialog.List()->topLevelItem(row)->text(0).toStdU16String());
  return texts;
}

class NoteListDlgTest : public ::testing::Test {
 protected:
  // The percents are chosen so that text order and number order differ: "3.0" is the smallest
  // figure but sorts after "21.5". The position note is there to be left out of the lists.
  void SetUp() override {
    owner.resize(800, 700);
    host.scraps = {Note(kNotePosition, 0, 0, u"50.0"), Note(kNoteBookmark, 30, 30, u"3.0", u"쪽 3"),
                   Note(kNoteHighlight, 125, 140, u"12.5", u"형광펜 글"),
                   Note(kNoteMemo, 215, 228, u"21.5", u"메모 글", u"생각")};
  }

  QApplication& application = testing::DialogApplication();  // before any widget
  RecordingHost host;
  fakes::FakeBookNav nav;
  QWidget owner;
};

// Rows sort by the text of column 0, which is why "3.0%" comes last under filter 0. The kind
// constants serve as filter numbers and also pick the button, so one value drives the whole case.
TEST_F(NoteListDlgTest, FiltersListTheirKindsNeverThePositionAndSortPercentsAsText) {
  CScrapDlg dialog(&owner, host, NoteListSetup{&nav, false, 0, nullptr});
  const struct {
    int32_t filter;
    std::vector<std::u16string> rows;
  } cases[] = {
      {0, {u"12.5%", u"21.5%", u"3.0%"}},
      {kNoteBookmark, {u"3.0%"}},
      {kNoteHighlight, {u"12.5%"}},
      {kNoteMemo, {u"21.5%"}},
  };
  const int selectedLooks[] = {204, 198, 202, 200};
  for (const auto& c : cases) {
    // SetFilter refills the list itself, so the rows can be read straight away.
    dialog.SetFilter(c.filter);
    EXPECT_EQ(FirstColumn(dialog), c.rows) << c.filter;
    EXPECT_EQ(dialog.FilterButton(c.filter)->CurrentBitmap(), selectedLooks[c.filter]);
  }
  dialog.SetFilter(0);
  // The loop ended on the memo filter, whose button then showed 200; back at filter 0 it must have
  // returned to its unselected image, 199.
  EXPECT_EQ(dialog.FilterButton(kNoteMemo)->CurrentBitmap(), 199);
  EXPECT_EQ(dialog.List()->topLevelItem(0)->text(1), QStringLiteral("2026-12-12"));
  EXPECT_EQ(dialog.List()->topLevelItem(0)->text(2), QStringLiteral("형광펜 글"));
}

// The widest figure, "100.0%", shows whole beside its row image, and with
// its check box in edit mode, and so does the date; the three columns still
// fill the list.
TEST_F(NoteListDlgTest, TheFigureColumnHoldsAWholeHundredPercent) {
  host.scraps = {Note(kNoteBookmark, 30, 30, u"100.0", u"끝 쪽"), Note(kNoteMemo, 40, 45, u"100.0", u"끝", u"메모")};
  CScrapDlg dialog(&owner, host, NoteListSetup{&nav, false, 0, nullptr});
  const QTreeWidget& list = *dialog.List();
  // The view's own measure of the rows it holds (public on the base class).
  const QAbstractItemView& view = list;
  for (const bool editing : {false, true}) {
    dialog.SetEditMode(editing);
    ASSERT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("100.0%"));
    EXPECT_GE(list.columnWidth(0), view.sizeHintForColumn(0)) << editing;
    EXPECT_GE(list.columnWidth(1), view.sizeHintForColumn(1)) << editing;
  }
  // The third column is given what the first two leave, so widening either of them must not push
  // the sum past the list's width, as the horizontal scroll bar is off.
  EXPECT_EQ(list.columnWidth(0) + list.columnWidth(1) + list.columnWidth(2), list.width());
}

// A long list shows every note, sorted by its percent text; of notes with
// the same percent the one later in the player's list comes first.
TEST_F(NoteListDlgTest, ALongListShowsEveryNoteInOrder) {
  host.scraps.clear();
  for (int i = 0; i < 3000; ++i) {
    // Seven different percents, "10.0" to "16.0", are shared by 3000 notes. Each has two digits
    // before the point, so here text order is also number order. The note's index is its text,
    // which lets a row be traced back to its note.
    const std::u16string percent = lumeno::utf8ToUtf16(std::to_string(10 + i % 7) + ".0");
    host.scraps.push_back(Note(1 + i % 3, i * 10, i * 10 + 5, percent, lumeno::utf8ToUtf16(std::to_string(i))));
  }
  CScrapDlg dialog(&owner, host, NoteListSetup{&nav, false, 0, nullptr});
  ASSERT_EQ(dialog.List()->topLevelItemCount(), 3000);
  std::vector<int> expected(3000);
  for (int i = 0; i < 3000; ++i) expected[size_t(i)] = i;
  // Builds the expected order from the indices alone: first by percent, then the higher index
  // first. Row 0 is therefore note 2996, the last one with i % 7 == 0, and row 1 is note 2989.
  std::stable_sort(expected.begin(), expected.end(), [](int a, int b) {
    if (a % 7 != b % 7) return a % 7 < b % 7;
    return a > b;
  });
  for (int row = 0; row < 3000; ++row)
    ASSERT_EQ(dialog.List()->topLevelItem(row)->text(2).toInt(), expected[size_t(row)]) << row;
  dialog.show();
  testing::SaveShot(dialog, "note-list-long.png");
}

// Moving needs only the engine, so the note context may be null here. The two calls with rows
// outside the list must add nothing to the host's calls. The current page starts at 7 so that its
// reset to 0 can be seen.
TEST_F(NoteListDlgTest, DoubleClickMovesToThePageOfTheNoteAndKeepsTheListOpen) {
  CScrapDlg dialog(&owner, host, NoteListSetup{&nav, false, 7, nullptr});
  dialog.DoubleClickRow(1);  // 21.5%: the memo at object 215, page 21
  dialog.DoubleClickRow(5);  // past the rows
  dialog.DoubleClickRow(-1);
  // The window's move finds the page of the note's place.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"navigate position 215"}));
  EXPECT_EQ(dialog.CurrentPage(), 0);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(NoteListDlgTest, PdfListShowsBookmarksAndNavigatesByPositionThenCloses) {
  fakes::FakeShelvaneStore store;
  // The PDF list's double click returns at once when it has no note context, so one is given
  // although its table stays empty; the row itself comes from the host's list.
  ShelvaneReadInfoContext notes(store.NewTable(), nav, u"/b/1234567.bpdf", u"");
  CScrapPdfDlg dialog(&owner, host, NoteListSetup{&nav, false, 0, &notes});
  // This list is filled when it is shown, not in its constructor, so the rows can be read only
  // after this call.
  dialog.show();
  EXPECT_EQ(FirstColumn(dialog), (std::vector<std::u16string>{u"  3.0%"}));
  EXPECT_EQ(dialog.List()->topLevelItem(0)->text(1), QStringLiteral("2026-12-12 10:00:00"));
  dialog.DoubleClickRow(0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"navigate position 30"}));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(NoteListDlgTest, EditModeDeletesCheckedNotesThroughTheContextAndRefills) {
  fakes::FakeShelvaneStore store;
  ShelvaneReadInfoContext notes(store.NewTable(), nav, u"/b/123456001.bpub", u"");
  notes.AddScrap(kNoteHighlight, 125, 140, u"형광펜 글", u"");
  notes.AddScrap(kNoteMemo, 215, 228, u"메모 글", u"생각");
  // The list is loaded back from the context so that the kind, start and end in each row are those
  // the store holds; deletion finds a note by these three.
  host.scraps = notes.LoadScraps();
  CScrapDlg dialog(&owner, host, NoteListSetup{&nav, false, 0, &notes});

  dialog.EditButton()->click();
  ASSERT_TRUE(dialog.InEditMode());
  // The dialog is never shown in this test, so isVisible() would be false for each button.
  // isVisibleTo() tells whether the button would appear if the dialog did.
  EXPECT_FALSE(dialog.EditButton()->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.DeleteButton()->isVisibleTo(&dialog));
  dialog.List()->topLevelItem(0)->setCheckState(0, Qt::Checked);  // the highlight, 11.7%
  // The main window reloads the player's list when asked to re-apply.
  host.calls.clear();
  dialog.DeleteButton()->click();
  // The marks are re-applied before the list is refilled, and the change is posted last.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"reapply", "notesChanged 0"}));
  ASSERT_EQ(store.notes.size(), 1u);
  EXPECT_EQ(store.notes[0].info_type, kNoteMemo);

  // The recording host only notes the request to re-apply, so the reload is done by hand. Edit
  // mode is still on, so the new rows get check boxes that CheckAll can tick.
  host.scraps = notes.LoadScraps();
  dialog.Fill();
  dialog.CheckAll();
  dialog.DeleteButton()->click();
  EXPECT_TRUE(store.notes.empty());
  EXPECT_TRUE(dialog.InEditMode());
  dialog.EndEditButton()->click();
  EXPECT_FALSE(dialog.InEditMode());
  EXPECT_TRUE(dialog.EditButton()->isVisibleTo(&dialog));
}

// The two early ways out of DeleteChecked: without a context it returns silently, and with a
// context but no rows it shows the message and stops before re-applying marks or posting a change.
TEST_F(NoteListDlgTest, DeletingWithoutRowsOrContextDeletesNothing) {
  RecordingHost empty;
  fakes::FakeShelvaneStore store;
  ShelvaneReadInfoContext notes(store.NewTable(), nav, u"/b/123456001.bpub", u"");
  CScrapDlg noRows(&owner, empty, NoteListSetup{&nav, false, 0, &notes});
  noRows.DeleteChecked();
  EXPECT_EQ(empty.calls, (std::vector<std::string>{"box 삭제하려는 스크랩를 선택한 후 삭제를 해주세요. (MID:18)"}));

  CScrapDlg noContext(&owner, host, NoteListSetup{&nav, false, 0, nullptr});
  // Rows are ticked first, so that the missing context alone accounts for nothing being asked of
  // the host.
  noContext.SetEditMode(true);
  noContext.CheckAll();
  noContext.DeleteChecked();
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(NoteListDlgTest, PdfListRefillsFromTheLibraryAfterADelete) {
  fakes::FakeShelvaneStore store;
  ShelvaneReadInfoContext notes(store.NewTable(), nav, u"/b/1234567.bpdf", u"");
  ASSERT_TRUE(notes.AddBookmark(BookmarkItem{0, 0, 3, u"", u""}));
  ASSERT_TRUE(notes.AddBookmark(BookmarkItem{0, 0, 12, u"", u""}));
  host.scraps = notes.LoadScraps();  // the player's list, never reloaded
  CScrapPdfDlg dialog(&owner, host, NoteListSetup{&nav, false, 0, &notes});
  dialog.show();
  ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
  dialog.SetEditMode(true);
  EXPECT_EQ(dialog.List()->topLevelItemCount(), 2);  // the rows stay as they are
  dialog.List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  dialog.DeleteChecked();
  EXPECT_EQ(store.notes.size(), 1u);
  // The host's list still holds both bookmarks, so a single row here means the refill did not come
  // from that list.
  EXPECT_EQ(dialog.List()->topLevelItemCount(), 1);
}

TEST_F(NoteListDlgTest, ShotsOfBothLists) {
  fakes::FakeShelvaneStore store;
  ShelvaneReadInfoContext notes(store.NewTable(), nav, u"/b/1234567.bpdf", u"");
  CScrapDlg all(&owner, host, NoteListSetup{&nav, false, 0, &notes});
  all.show();
  testing::SaveShot(all, "note-list.png");
  // The same dialog is switched over after its first picture, so the two shots differ only by the
  // mode.
  all.SetEditMode(true);
  testing::SaveShot(all, "note-list-edit.png");
  CScrapPdfDlg pdf(&owner, host, NoteListSetup{&nav, false, 0, &notes});
  pdf.show();
  testing::SaveShot(pdf, "note-list-pdf.png");
}

// Memos made on three pages of the last content file, as the context
// stores them: each row shows the figure of its own page.
TEST_F(NoteListDlgTest, ShotOfMemosOnThreePagesOfOneFile) {
  fakes::FakeShelvaneStore store;
  ShelvaneReadInfoContext notes(store.NewTable(), nav, u"/b/1234567.bpub", u"");
  for (const int32_t start : {203, 234, 247})
    ASSERT_TRUE(notes.AddScrap(kNoteMemo, start, start + 4, u"메모 글", u"생각"));
  host.scraps = notes.LoadScraps();
  CScrapDlg all(&owner, host, NoteListSetup{&nav, false, 0, &notes});
  all.show();
  // No percent is passed in, so these figures come from the context, and three different ones show
  // that they follow each memo's own start and not the file as a whole.
  EXPECT_EQ(FirstColumn(all), (std::vector<std::u16string>{u"70.0%", u"80.0%", u"83.3%"}));
  testing::SaveShot(all, "note-list-memos-of-one-file.png");
}

}  // namespace
}  // namespace Qorin
