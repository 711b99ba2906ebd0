// Notes and the reading position of a real EPUB book on a disk that takes
// no more writes: the EPUB player over the real package reader and layout
// engine, its note context over the library module loaded from the program
// folder.  The person is told through the reader's messages, and what the
// library held before is still there when the book is opened again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <thread>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "library_player_test.h"
#include "reader/reader_host.h"
#include "reader/save_failure_messages.h"
#include "sample_books/sample_epub.h"
#include "testing/full_disk.h"
#include "testing/read_only_folder.h"
#include "testing/state_wait.h"

namespace Qorin {
namespace {

class FullDiskNotesTest : public LibraryPlayerTest {
 protected:
  // A copy of the sample book as volume `volume` of one book number.
  std::filesystem::path Book(int volume) {
    const std::filesystem::path path = LibraryBookPath("1000000010" + std::to_string(volume) + ".bpub");
    if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << lumeno::samples::makeSampleEpub();
    return path;
  }

  // Every row of the notes file, read past the library module.
  static int32_t NoteRows() {
    auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
    if (!file->open()) return -1;
    const int32_t rows = file->compileStatement(u"select count(*) from readinfo")->simpleQueryForLong();
    file->close();
    return rows;
  }

  // Sets or clears the file's unchangeable (immutable) attribute; false
  // when the file system or the program's rights refuse it.
  static bool SetUnchangeable(const std::filesystem::path& file, bool on) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) ::close(fd);
    return set;
  }

  std::vector<CScrap> Memos(CEpubPlayer& player) {
    std::vector<CScrap> memos;
    for (const CScrap& note : player.GetScrapList())
      if (note.kind == kNoteMemo) memos.push_back(note);
    return memos;
  }
};

TEST_F(FullDiskNotesTest, APositionTheDiskCannotTakeIsReportedAndTheEarlierOneKept) {
  auto player = Open(Book(1));
  ASSERT_TRUE(player->GoTo(kGoPageIndex, 3, u""));
  const int32_t kept = player->GetShownPage();
  player->SaveReadPosition();
  ASSERT_TRUE(messages.empty());
  ASSERT_TRUE(player->GoTo(kGoPageIndex, 1, u""));
  ASSERT_NE(player->GetShownPage(), kept);
  {
    const lumeno::testing::FullDisk full;
    player->SaveReadPosition();
  }
  EXPECT_EQ(messages, std::vector<int32_t>{kMessagePositionNotSaved});
  // Opened again (the first still open, so its close saves nothing yet).
  auto again = Open(Book(1));
  ASSERT_TRUE(again->GoTo(kGoLastRead, 0, u""));
  EXPECT_EQ(again->GetShownPage(), kept);
}

TEST_F(FullDiskNotesTest, ANoteTheDiskCannotTakeIsReportedAndTheEarlierNotesKept) {
  struct Case {
    const char* name;
    void (*change)(CEpubPlayer& player, int32_t from);
    int32_t message;
  };
  const Case cases[] = {
      {"a new memo",
       [](CEpubPlayer& player, int32_t from) {
         player.AddScrap(HighlightRecord{kNoteMemo, from + 40, from + 50, kMemoColour, 100, u"새 메모"}, true);
       },
       kMessageMemoNotSaved},
      {"the memo changed",
       [](CEpubPlayer& player, int32_t from) {
         player.ModifyScrap(HighlightRecord{kNoteMemo, from + 20, from + 30, kMemoColour, 100, u"바뀐 메모"});
       },
       kMessageMemoNotSaved},
      {"a highlight given a memo",
       [](CEpubPlayer& player, int32_t from) {
         player.ModifyScrap(HighlightRecord{kNoteHighlight, from + 2, from + 12, kMemoColour, 100, u"형광펜 메모"});
       },
       kMessageMemoNotSaved},
      {"a new highlight",
       [](CEpubPlayer& player, int32_t from) {
         player.AddScrap(HighlightRecord{kNoteHighlight, from + 40, from + 50, kHighlightColour, 100, u""}, true);
       },
       kMessageHighlightNotSaved},
  };
  int volume = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path book = Book(++volume);
    messages.clear();
    auto player = Open(book);
    const int32_t from = player->Engine()->GetMarkablePosition(PageIndex{0}).value;
    player->AddScrap(HighlightRecord{kNoteHighlight, from + 2, from + 12, kHighlightColour, 100, u""}, true);
    player->AddScrap(HighlightRecord{kNoteMemo, from + 20, from + 30, kMemoColour, 100, u"처음 메모"}, true);
    ASSERT_TRUE(messages.empty());
    {
      const lumeno::testing::FullDisk full;
      c.change(*player, from);
    }
    EXPECT_EQ(messages, std::vector<int32_t>{c.message});
    auto again = Open(book);
    const std::vector<CScrap> memos = Memos(*again);
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0].memo, u"처음 메모");
    EXPECT_EQ(again->GetScrapList().size(), 2u);  // the earlier highlight too, and nothing else
  }
}

// A highlight given a memo where a note from another device overlaps it:
// the library refuses the memo note there, so the highlight is not taken
// away for it; the memo is told as not saved and both notes stay.
TEST_F(FullDiskNotesTest, AHighlightOverlappedByAnotherNoteIsKeptWhenItsMemoCannotBeMade) {
  const std::filesystem::path book = Book(1);
  int32_t from = 0;
  {
    auto player = Open(book);
    from = player->Engine()->GetMarkablePosition(PageIndex{0}).value;
    player->AddScrap(HighlightRecord{kNoteHighlight, from + 2, from + 12, kHighlightColour, 100, u""}, true);
  }
  {
    auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
    ASSERT_TRUE(file->open());
    ASSERT_TRUE(file->execSQL(
        u"insert into readinfo (download_id, book_num, split_num, file_type, info_type, mark_time, content, "
        u"mark_position, mark_string, mark_position_end, color, memo) select download_id, book_num, split_num, "
        u"file_type, 3, mark_time, content, mark_position + 4, mark_string, mark_position_end + 8, color, "
        u"'다른 기기' from readinfo where info_type = 2"));
    file->close();
  }
  messages.clear();
  auto player = Open(book);
  ASSERT_EQ(player->GetScrapList().size(), 2u);
  player->ModifyScrap(HighlightRecord{kNoteHighlight, from + 2, from + 12, kMemoColour, 100, u"형광펜 메모"});
  EXPECT_EQ(messages, std::vector<int32_t>{kMessageMemoNotSaved});
  auto again = Open(book);
  std::vector<std::pair<int32_t, std::u16string>> notes;
  for (const CScrap& note : again->GetScrapList()) notes.emplace_back(note.kind, note.memo);
  EXPECT_EQ(notes, (std::vector<std::pair<int32_t, std::u16string>>{{kNoteHighlight, u""}, {kNoteMemo, u"다른 기기"}}));
}

// A full disk and a library folder that cannot be written are told apart:
// freeing space helps only with the first.  A notes file another program
// holds is no failure: the change is kept, told nothing, and written when
// the file frees.  A file of kept changes made unchangeable refuses the
// change itself, and is told as such, not as the folder.
TEST_F(FullDiskNotesTest, AChangeNotSavedIsToldByWhatStoppedIt) {
  enum class Cause { FullDisk, ReadOnlyLibrary, Busy, UnchangeableKeptFile };
  enum class Change { Position, Memo, Bookmark };
  struct Case {
    const char* name;
    Cause cause;
    Change change;
    int32_t message;  // 0: nothing told
  };
  const Case cases[] = {
      {"position, full disk", Cause::FullDisk, Change::Position, kMessagePositionNotSaved},
      {"memo, full disk", Cause::FullDisk, Change::Memo, kMessageMemoNotSaved},
      {"bookmark, full disk", Cause::FullDisk, Change::Bookmark, kMessageBookmarksNotSaved},
      {"position, read-only library", Cause::ReadOnlyLibrary, Change::Position, kMessagePositionNotWritable},
      {"memo, read-only library", Cause::ReadOnlyLibrary, Change::Memo, kMessageMemoNotWritable},
      {"bookmark, read-only library", Cause::ReadOnlyLibrary, Change::Bookmark, kMessageBookmarksNotWritable},
      {"position, file held by another program", Cause::Busy, Change::Position, 0},
      {"memo, file held by another program", Cause::Busy, Change::Memo, 0},
      {"bookmark, file held by another program", Cause::Busy, Change::Bookmark, 0},
      {"position, unchangeable kept file", Cause::UnchangeableKeptFile, Change::Position,
       kMessagePositionKeptFileRefused},
      {"memo, unchangeable kept file", Cause::UnchangeableKeptFile, Change::Memo, kMessageMemoKeptFileRefused},
      {"bookmark, unchangeable kept file", Cause::UnchangeableKeptFile, Change::Bookmark,
       kMessageBookmarksKeptFileRefused},
  };
  int volume = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto player = Open(Book(++volume));
    const int32_t from = player->Engine()->GetMarkablePosition(PageIndex{0}).value;
    ASSERT_TRUE(player->GoTo(kGoPageIndex, 1, u""));
    messages.clear();
    auto change = [&] {
      if (c.change == Change::Memo)
        player->AddScrap(HighlightRecord{kNoteMemo, from + 40, from + 50, kMemoColour, 100, u"메모"}, true);
      else if (c.change == Change::Bookmark)
        player->AddBookmark(0);
      else
        player->SaveReadPosition();
    };
    if (c.cause == Cause::FullDisk) {
      const lumeno::testing::FullDisk full;
      change();
    } else if (c.cause == Cause::Busy) {
      // Another connection's write transaction holds the file throughout.
      auto holder = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
      ASSERT_TRUE(holder->open());
      ASSERT_TRUE(holder->beginTransaction());
      const int32_t before = NoteRows();
      change();
      EXPECT_EQ(NoteRows(), before) << "nothing is written while the file is held";
      holder->endTransaction();
      holder->close();
      EXPECT_TRUE(lumeno::testing::waitForState([&] { return NoteRows() == before + 1; },
                                                [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }))
          << "the change kept for the file is written once it frees";
    } else if (c.cause == Cause::UnchangeableKeptFile) {
      // Changes wait in the kept file, which nothing may change.
      const std::filesystem::path kept = library_files::libraryFolder() / library_files::kWaitingNotesFile;
      std::ofstream{kept};
      if (!SetUnchangeable(kept, true)) GTEST_SKIP() << "this test needs the right to make a file unchangeable";
      change();
      SetUnchangeable(kept, false);
      std::filesystem::remove(kept);
    } else {
      const lumeno::testing::ReadOnlyFolder readOnly(library_files::libraryFolder());
      if (!readOnly.active()) GTEST_SKIP() << "this test needs the right to mount a folder read-only";
      change();
    }
    EXPECT_EQ(messages, c.message ? std::vector<int32_t>{c.message} : std::vector<int32_t>{});
  }
}

}  // namespace
}  // namespace Qorin
