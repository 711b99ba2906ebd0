// The note context over the real library module, loaded from the program
// folder as the reader loads it, in a temporary data folder: a bookmark, a
// highlight and a memo outlive closing the book and come back at the same
// objects in another layout, the reader's overlap rule refuses exactly
// what the library refuses, and a change of one of two overlapping notes
// touches that one only.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "reader_notes/highlight_overlap.h"
#include "reader_notes/shelvane_read_info_context.h"
#include "reader_notes_testing/fake_book_nav.h"
#include "reader_notes_testing/program_shelvane.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace Qorin {
namespace {

using fakes::FakeBookNav;

class LibraryNotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library's own state only: nothing is sent to a store here.
    VantiroRegistry::create()->setUserInfoSync(false);
    newTable = fakes::ProgramFolderShelvane();
    ASSERT_NE(newTable, nullptr);
  }
  std::unique_ptr<ShelvaneReadInfoContext> Open(FakeBookNav& nav) {
    return std::make_unique<ShelvaneReadInfoContext>(newTable(), nav, u"/books/123456001.bpub", u"M1");
  }

  lumeno::testing::TemporaryHome home;
  ShelvaneNewFunction newTable = nullptr;
};

TEST_F(LibraryNotesTest, BookmarkHighlightAndMemoComeBackAtTheSameObjectsAfterReopening) {
  {
    FakeBookNav nav(10);
    auto context = Open(nav);
    ASSERT_TRUE(context->HasLibraryTable());
    EXPECT_TRUE(context->AddBookmark(BookmarkItem{0, 0, 23, u"", u""}));
    context->AddScrap(kNoteHighlight, 215, 228, u"형광펜", u"");
    context->AddScrap(kNoteMemo, 240, 245, u"메모 글", u"생각 & 느낌 = 좋음");
    context->SaveLastReadPage(PageIndex{24}, 98.0);
  }
  FakeBookNav wide(25);
  auto context = Open(wide);
  EXPECT_EQ(context->LoadLastReadPage(), MarkablePosition{225});  // page 9 of the wider layout holds object 240
  const std::vector<BookmarkItem>& bookmarks = context->LoadBookmarks();
  ASSERT_EQ(bookmarks.size(), 1u);
  EXPECT_EQ(bookmarks[0].position, 225);  // object 230 now lies on the page starting at 225
  std::vector<CScrap> notes;
  for (const CScrap& note : context->LoadScraps())
    if (note.kind != kNotePosition) notes.push_back(note);
  ASSERT_EQ(notes.size(), 3u);
  std::sort(notes.begin(), notes.end(), [](const CScrap& a, const CScrap& b) { return a.start < b.start; });
  EXPECT_EQ(notes[0].kind, kNoteHighlight);
  EXPECT_EQ(notes[0].start, ObjectIndex{215});
  EXPECT_EQ(notes[0].end, ObjectIndex{228});
  EXPECT_EQ(notes[1].kind, kNoteBookmark);
  EXPECT_EQ(notes[1].start, ObjectIndex{230});
  EXPECT_EQ(notes[2].kind, kNoteMemo);
  EXPECT_EQ(notes[2].start, ObjectIndex{240});
  EXPECT_EQ(notes[2].memo, u"생각 & 느낌 = 좋음");
}

TEST_F(LibraryNotesTest, ReaderRefusesExactlyTheHighlightsTheLibraryRefuses) {
  FakeBookNav nav(10);
  auto context = Open(nav);
  context->AddScrap(kNoteHighlight, 215, 228, u"", u"");
  const struct {
    int32_t start, end;
  } ranges[] = {{215, 228}, {220, 225}, {210, 216}, {227, 232}, {200, 215}, {228, 235}, {100, 110}};
  for (const auto& range : ranges) {
    const std::vector<CScrap> before = context->LoadScraps();
    const bool readerRefuses = FindCollidingNote(before, ObjectIndex{range.start}, ObjectIndex{range.end}) != nullptr;
    context->AddScrap(kNoteHighlight, range.start, range.end, u"", u"");
    const bool libraryKept = context->LoadScraps().size() > before.size();
    EXPECT_EQ(readerRefuses, !libraryKept) << range.start << "-" << range.end;
    if (libraryKept) context->RemoveScrap(kNoteHighlight, range.start, range.end);
  }
}

std::filesystem::path WaitingChangesFile() {
  return lumeno::toNativePath(library_files::libraryFile(library_files::kWaitingNotesFile));
}

// The marked notes the page draws (LoadScraps), as kind, range and memo.
using Marked = std::tuple<int32_t, int32_t, int32_t, std::u16string>;
std::vector<Marked> MarkedNotes(ShelvaneReadInfoContext& context) {
  std::vector<Marked> marked;
  for (const CScrap& note : context.LoadScraps())
    if (IsMarkKind(note.kind)) marked.emplace_back(note.kind, note.start.value, note.end.value, note.memo);
  std::sort(marked.begin(), marked.end());
  return marked;
}

// The notes file's marked notes, read past the library module: kind,
// stored range and memo.
std::vector<Marked> StoredNotes() {
  std::vector<Marked> stored;
  auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
  if (!file->open()) return stored;
  SQLiteStatement* query = file->compileStatement(
      u"select info_type, mark_position, mark_position_end, ifnull(memo, '') from readinfo where info_type in (2, 3) "
      u"and deleted_yn = 'N'");
  SQLiteResultSet& rows = *query->query();
  for (bool more = rows.moveToFirst(); more; more = rows.moveToNext())
    stored.emplace_back(rows.getInt(0), rows.getInt(1), rows.getInt(2), std::u16string(rows.getText(3)));
  rows.close();
  file->close();
  std::sort(stored.begin(), stored.end());
  return stored;
}

// A highlight made here and a memo from another device overlapping it (the
// store's merge brings it, stored a byte into the objects, so the page's
// range of it is not its stored range): the memo changed on the page and
// the highlight deleted there each touch only the note chosen, on the
// page, in the file and, while another program holds the file, in the
// list the page is drawn from.
TEST_F(LibraryNotesTest, OfTwoOverlappingNotesTheMemoAndTheDeleteTouchOnlyTheChosenOne) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "under a hold" : "made at once");
    FakeBookNav nav(10);
    auto context = Open(nav);
    {
      auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
      ASSERT_TRUE(file->open());
      ASSERT_TRUE(file->execSQL(u"delete from readinfo"));
      file->close();
    }
    ASSERT_TRUE(context->AddScrap(kNoteHighlight, 215, 228, u"형광펜", u""));
    {
      auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
      ASSERT_TRUE(file->open());
      ASSERT_TRUE(file->execSQL(
          u"insert into readinfo (download_id, book_num, split_num, file_type, info_type, mark_time, content, "
          u"mark_position, mark_string, mark_position_end, color, memo) select download_id, book_num, split_num, "
          u"file_type, 3, mark_time, content, 61, '다른 기기 글', 100, color, '다른 기기' from readinfo where "
          u"info_type = 2"));
      file->close();
    }
    ASSERT_EQ(MarkedNotes(*context),
              (std::vector<Marked>{{kNoteHighlight, 215, 228, u""}, {kNoteMemo, 220, 233, u"다른 기기"}}));

    std::optional<lumeno::testing::HeldSqliteFile> holder;
    if (held) {
      holder.emplace(lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile)),
                     lumeno::testing::HeldSqliteFile::Hold::Immediate);
      ASSERT_TRUE(holder->held());
    }
    EXPECT_TRUE(context->UpdateScrapMemo(kNoteMemo, 220, 233, u"고친 메모"));
    EXPECT_EQ(MarkedNotes(*context),
              (std::vector<Marked>{{kNoteHighlight, 215, 228, u""}, {kNoteMemo, 220, 233, u"고친 메모"}}));
    EXPECT_TRUE(context->RemoveScrap(kNoteHighlight, 215, 228));
    const std::vector<Marked> left = {{kNoteMemo, 220, 233, u"고친 메모"}};
    EXPECT_EQ(MarkedNotes(*context), left);
    if (held) {
      EXPECT_TRUE(std::filesystem::exists(WaitingChangesFile())) << "the changes were written, not kept";
      holder.reset();
      EXPECT_TRUE(lumeno::testing::waitForState([] { return !std::filesystem::exists(WaitingChangesFile()); },
                                                [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }));
    }
    EXPECT_EQ(StoredNotes(), (std::vector<Marked>{{kNoteMemo, 61, 100, u"고친 메모"}})) << "the file";
    context.reset();
    auto reopened = Open(nav);
    EXPECT_EQ(MarkedNotes(*reopened), left) << "the next open";
  }
}

}  // namespace
}  // namespace Qorin
