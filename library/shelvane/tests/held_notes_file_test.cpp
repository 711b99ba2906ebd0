// The reader's note changes while another program (a real sqlite3 process)
// holds the notes file in a write transaction: no entry waits out the
// other program, every change answers as kept, the lists and the place show
// the changes meanwhile, and once the file frees each change is in it once,
// in the order made.  A place saved while the file is held keeps its one
// row; a refusal is told as one, never by an earlier failure's cause.  A
// program that ends while the file is still held keeps its waiting changes
// on disk, and the next library open writes each once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "db/sqlite.h"
#include "db/vantiro_registry.h"
#include "local_library.h"
#include "shelvane/shelvane.h"
#include "testing/child_process.h"
#include "testing/full_disk.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace {

using lumeno::testing::HeldSqliteFile;
using namespace shelvane_tests;
using Clock = std::chrono::steady_clock;

constexpr char16_t kBook[] = u"123456789";

class HeldNotesFile : public shelvane_tests::LocalLibrary {
 protected:
  // Runs `call` and keeps the longest time a call took.
  template <class Call>
  auto Timed(Call&& call) {
    const auto start = Clock::now();
    auto answer = call();
    longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
    return answer;
  }

  // The notes listed for the book, as (type, position, memo).
  std::vector<std::tuple<int32_t, int32_t, std::u16string>> Listed(const std::u16string& bookNum) {
    std::vector<std::tuple<int32_t, int32_t, std::u16string>> listed;
    void* list = table->listReadInfo(table, bookNum.c_str(), kSplit, kType);
    if (!list || table->beginList(table, list) == 0) return listed;
    for (int more = 1; more;) {
      ShelvaneReadInfo row{};
      more = table->nextListItem(table, list, &row);
      listed.emplace_back(row.info_type, row.mark_position, std::u16string(row.memo));
    }
    std::sort(listed.begin(), listed.end());
    return listed;
  }

  std::chrono::milliseconds longest{0};
};

// While the file is held (readers still reading, or kept out too) the
// reader turns pages, saves its place, a bookmark, a highlight and a memo:
// no call waits out the other program (a call that did would take the whole
// busy time-out; the figures are printed), every change is kept and shown,
// and after the file frees each is in it once.
TEST_F(HeldNotesFile, ChangesMadeWhileAnotherProgramHoldsTheFileAreKeptShownAndWrittenOnceItFrees) {
  struct Case {
    const char* name;
    HeldSqliteFile::Hold hold;
    bool listsRead;  // whether the file can be read meanwhile
  };
  const Case cases[] = {
      {"held for writing (readers read)", HeldSqliteFile::Hold::Immediate, true},
      {"held exclusively (nobody reads)", HeldSqliteFile::Hold::Exclusive, false},
  };
  int32_t book = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string bookNum = u"12345678" + std::u16string(1, char16_t(u'0' + ++book));
    // What the book held before: its place and a highlight the memo goes on.
    ShelvaneReadInfo earlier = place(100, 1700000000);
    ASSERT_EQ(table->saveLastPosition(table, bookNum.c_str(), kSplit, kType, &earlier), 1);
    ShelvaneReadInfo highlight = note(2, 500, 520);
    ASSERT_EQ(table->addReadInfo(table, bookNum.c_str(), kSplit, kType, &highlight), 1);
    longest = {};

    HeldSqliteFile holder(notesFile(), c.hold);
    ASSERT_TRUE(holder.held());
    const std::u16string_view contents[] = {kChapter};
    const char16_t* files[] = {contents[0].data()};
    ShelvaneReadInfo newPlace = place(4096, 1700000500);
    ShelvaneReadInfo bookmark = note(1, 2048, 0);
    ShelvaneReadInfo newHighlight = note(2, 900, 940);
    ShelvaneReadInfo memo = note(3, 500, 520, u"메모");
    for (int turn = 0; turn < 20; ++turn)  // page turns ask for the bookmarks of the pages shown
      Timed([&] { return table->listBookmarksIn(table, bookNum.c_str(), kSplit, kType, files, 1); });
    EXPECT_EQ(Timed([&] { return table->saveLastPosition(table, bookNum.c_str(), kSplit, kType, &newPlace); }), 1);
    EXPECT_EQ(Timed([&] { return table->addReadInfo(table, bookNum.c_str(), kSplit, kType, &bookmark); }), 1);
    EXPECT_EQ(Timed([&] { return table->addReadInfo(table, bookNum.c_str(), kSplit, kType, &newHighlight); }), 1);
    EXPECT_EQ(Timed([&] { return table->updateMemo(table, bookNum.c_str(), kSplit, kType, &memo); }), 1);
    EXPECT_EQ(table->lastWriteFailure(table), SHELVANE_WRITE_DONE);
    std::printf("[ figure   ] %s: longest call %lld ms while the file was held\n", c.name,
                static_cast<long long>(longest.count()));
    EXPECT_LT(longest.count(), SQLiteDatabase::kBusyTimeoutMs) << "a call waited out the other program";

    // Meanwhile the place is the new one, and the lists show the changes.
    ShelvaneReadInfo shown{};
    ASSERT_EQ(table->getLastPosition(table, bookNum.c_str(), kSplit, kType, &shown), 1);
    EXPECT_EQ(shown.mark_position, 4096);
    if (c.listsRead) {
      auto listed = Listed(bookNum);
      EXPECT_NE(std::find(listed.begin(), listed.end(), std::make_tuple(1, 2048, std::u16string())), listed.end());
      EXPECT_NE(std::find(listed.begin(), listed.end(), std::make_tuple(2, 900, std::u16string())), listed.end());
      EXPECT_NE(std::find(listed.begin(), listed.end(), std::make_tuple(2, 500, std::u16string(u"메모"))),
                listed.end());
      EXPECT_EQ(std::find(listed.begin(), listed.end(), std::make_tuple(2, 500, std::u16string())), listed.end())
          << "the highlight shows with its memo";
      EXPECT_EQ(NoteRows(u"book_num = '" + bookNum + u"' and info_type = 1"), 0) << "nothing is written while held";
      EXPECT_EQ(table->listUnreadable(table), 0);
    } else {
      // Nobody reads the file: the list shows the changes that wait, and
      // says the stored notes could not be read rather than that there
      // are none.
      auto listed = Listed(bookNum);
      EXPECT_NE(std::find(listed.begin(), listed.end(), std::make_tuple(1, 2048, std::u16string())), listed.end());
      EXPECT_NE(std::find(listed.begin(), listed.end(), std::make_tuple(2, 900, std::u16string())), listed.end());
      EXPECT_EQ(table->listUnreadable(table), 1);
    }
    ASSERT_TRUE(holder.held());
    holder.release();

    const std::u16string ofBook = u"book_num = '" + bookNum + u"' and deleted_yn = 'N'";
    ASSERT_TRUE(lumeno::testing::waitForState([&] { return NoteRows(ofBook) == 4; },
                                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }))
        << NoteRows(ofBook) << " rows once the file freed";
    // A moment later still the same: nothing is written twice.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(NoteRows(ofBook + u" and info_type = 0"), 1);
    EXPECT_EQ(NoteRows(ofBook + u" and info_type = 0 and mark_position = 4096"), 1);
    EXPECT_EQ(NoteRows(ofBook + u" and info_type = 1 and mark_position = 2048"), 1);
    EXPECT_EQ(NoteRows(ofBook + u" and info_type = 2 and mark_position = 900"), 1);
    EXPECT_EQ(NoteRows(ofBook + u" and mark_position = 500 and memo = '메모'"), 1);
  }
}

// The place of a book saved while the file is held, the hold ending half
// way through the wait for it: the book keeps one place row, and opens at
// the new place.
TEST_F(HeldNotesFile, APlaceSavedUnderAHoldReleasedHalfWayKeepsOneRowAtTheNewPlace) {
  ShelvaneReadInfo earlier = place(100, 1700000000);
  ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &earlier), 1);
  {
    HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held());
    ShelvaneReadInfo newer = place(4096, 1700000500);
    EXPECT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &newer), 1);
    // Half the busy time-out: the write is under way, waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(SQLiteDatabase::kBusyTimeoutMs / 2));
  }
  ASSERT_TRUE(lumeno::testing::waitForState([&] { return NoteRows(u"info_type = 0 and mark_position = 4096") == 1; },
                                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(NoteRows(u"info_type = 0"), 1) << "one place row";
  Shelvane_Tag* reopened = Shelvane_new();
  ShelvaneReadInfo shown{};
  ASSERT_EQ(reopened->getLastPosition(reopened, kBook, kSplit, kType, &shown), 1);
  EXPECT_EQ(shown.mark_position, 4096);
  reopened->release(reopened);
}

// A file an older program gave two place rows: the newer is the place.
TEST_F(HeldNotesFile, OfTwoPlaceRowsTheNewerIsThePlace) {
  auto library = Shelvane::create();
  // The older first, as an older program's stray row follows the first.
  for (const auto& [offset, time] : {std::pair{100, 1700000000}, std::pair{4096, 1700000500}}) {
    auto row = ReadInfoDTO::create();
    row->setBookNum(kBook);
    row->setSplitNum(kSplit);
    row->setFileType(kType);
    row->setInfoType(ReadInfoDTO::kPosition);
    row->setContent(kChapter);
    row->setMarkPosition(offset);
    row->setMarkTime(time);
    ASSERT_TRUE(library->insertReadInfo(row.get(), library_files::ChangeOrder::now()));
  }
  ShelvaneReadInfo shown{};
  ASSERT_EQ(table->getLastPosition(table, kBook, kSplit, kType, &shown), 1);
  EXPECT_EQ(shown.mark_position, 4096);
}

// Each change is told by its own cause: a memo change on a note that is
// gone is a refusal, whatever stopped the change before it.
TEST_F(HeldNotesFile, AChangeOnANoteThatIsGoneIsToldAsARefusalNotByAnEarlierCause) {
  ShelvaneReadInfo highlight = note(2, 10, 20);
  ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &highlight), 1);
  {
    const lumeno::testing::FullDisk full;
    ShelvaneReadInfo bookmark = note(1, 2048, 0);
    EXPECT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &bookmark), 0);
    EXPECT_EQ(table->lastWriteFailure(table), SHELVANE_WRITE_DISK_FULL);
  }
  ShelvaneReadInfo gone = note(3, 700, 720, u"메모");
  EXPECT_EQ(table->updateMemo(table, kBook, kSplit, kType, &gone), 0);
  EXPECT_EQ(table->lastWriteFailure(table), SHELVANE_WRITE_REFUSED);
}

// Runs the program below, holds the notes file once it opened the library,
// and waits for its end; the file is still held.
std::unique_ptr<HeldSqliteFile> EndAProgramWhileTheFileIsHeld(HeldSqliteFile::Hold hold) {
  const pid_t program = RunProgram("WaitingNotesAtTheEnd.DISABLED_AProgramEndingWhileTheFileIsHeld");
  EXPECT_TRUE(AwaitSignal("opened"));
  auto holder = std::make_unique<HeldSqliteFile>(notesFile(), hold);
  GiveSignal("held");
  EXPECT_EQ(lumeno::testing::exitStatus(program), 0);
  return holder;
}

// The program of the test below, run as a process of its own: it opens the
// library, and once the notes file is held saves two places, a bookmark, a
// highlight and a memo (all waiting for the file), releases its object and
// ends.
TEST(WaitingNotesAtTheEnd, DISABLED_AProgramEndingWhileTheFileIsHeld) {
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  GiveSignal("opened");
  ASSERT_TRUE(AwaitSignal("held"));
  ShelvaneReadInfo first = place(4096, 1700000500);
  ShelvaneReadInfo second = place(8192, 1700000600);
  ShelvaneReadInfo bookmark = note(1, 2048, 0);
  ShelvaneReadInfo highlight = note(2, 900, 940);
  ShelvaneReadInfo memo = note(3, 500, 520, u"메모");
  EXPECT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &first), 1);
  EXPECT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &second), 1);
  EXPECT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &bookmark), 1);
  EXPECT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &highlight), 1);
  EXPECT_EQ(table->updateMemo(table, kBook, kSplit, kType, &memo), 1);
  table->release(table);
  Shelvane_endCloseUploads(0);  // as the reader ends
}

// The changes still waiting when a program ends with the file held are
// kept beside it; once the file frees, the next library open writes each
// once (one place row, at the later place) and the kept file goes.  A kept
// file with a damaged line and a cut last line still gives every line that
// reads, and is then set aside, not deleted (the cut line, never answered,
// is no damage).
TEST(WaitingNotesAtTheEnd, ChangesWaitingWhenAProgramEndsAreWrittenOnceByTheNextOpen) {
  struct Case {
    const char* name;
    bool damaged;  // the third line (the bookmark) changed, the last (the memo) cut
  };
  for (const Case& c : {Case{"kept whole", false}, Case{"a line damaged, the last cut", true}}) {
    SCOPED_TRACE(c.name);
    lumeno::testing::TemporaryHome home;
    VantiroRegistry::create()->setUserInfoSync(false);
    Shelvane_Tag* table = Shelvane_new();
    ShelvaneReadInfo earlier = place(100, 1700000000);
    ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &earlier), 1);
    ShelvaneReadInfo highlight = note(2, 500, 520);
    ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &highlight), 1);
    table->release(table);

    {
      const auto holder = EndAProgramWhileTheFileIsHeld(HeldSqliteFile::Hold::Exclusive);
      EXPECT_TRUE(holder->held()) << "the program ended while the file was still held";
      ASSERT_TRUE(std::filesystem::exists(keptChangesFile()));
      EXPECT_EQ(std::filesystem::status(keptChangesFile()).permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    if (c.damaged) {
      std::string kept = lumeno::testing::readFile(keptChangesFile());
      size_t third = 0;
      for (int line = 0; line < 2; ++line) third = kept.find('\n', third) + 1;
      kept[third + 20] = kept[third + 20] == '0' ? '1' : '0';
      kept.resize(kept.size() - 30);
      lumeno::testing::writeFile(keptChangesFile(), kept);
    }

    Shelvane_Tag* next = Shelvane_new();
    ASSERT_NE(next, nullptr);
    // The library's thread writes them, one at a time, once the open is done.
    ASSERT_TRUE(lumeno::testing::waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
    const std::u16string live = u"deleted_yn = 'N' and ";
    EXPECT_EQ(NoteRows(live + u"info_type = 0"), 1) << "one place row";
    EXPECT_EQ(NoteRows(live + u"info_type = 0 and mark_position = 8192"), 1);
    EXPECT_EQ(NoteRows(live + u"info_type = 1 and mark_position = 2048"), c.damaged ? 0 : 1);
    EXPECT_EQ(NoteRows(live + u"info_type = 2 and mark_position = 900"), 1);
    EXPECT_EQ(NoteRows(live + u"mark_position = 500 and memo = '메모'"), c.damaged ? 0 : 1);
    EXPECT_EQ(SetAsideKeptFiles(), c.damaged ? 1u : 0u);
    ShelvaneReadInfo shown{};
    ASSERT_EQ(next->getLastPosition(next, kBook, kSplit, kType, &shown), 1);
    EXPECT_EQ(shown.mark_position, 8192);
    next->release(next);

    // Another open writes nothing again.
    Shelvane_Tag* again = Shelvane_new();
    again->release(again);
    EXPECT_EQ(NoteRows(live + u"info_type = 0"), 1);
    EXPECT_EQ(NoteRows(live + u"info_type = 2"), 2);
  }
}

// A library opened while the file is still held keeps the ended program's
// changes waiting (its place shows meanwhile), and writes them before its
// own once the file frees: the newer place saved here stays the place.
TEST(WaitingNotesAtTheEnd, KeptChangesWaitWhileTheFileIsHeldAndGoBeforeTheNewOnes) {
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* first = Shelvane_new();
  ShelvaneReadInfo highlight = note(2, 500, 520);
  ASSERT_EQ(first->addReadInfo(first, kBook, kSplit, kType, &highlight), 1);
  first->release(first);

  auto holder = EndAProgramWhileTheFileIsHeld(HeldSqliteFile::Hold::Immediate);
  ASSERT_TRUE(holder->held());
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(std::filesystem::exists(keptChangesFile())) << "kept until the file frees";
  ShelvaneReadInfo shown{};
  ASSERT_EQ(table->getLastPosition(table, kBook, kSplit, kType, &shown), 1);
  EXPECT_EQ(shown.mark_position, 8192);
  ShelvaneReadInfo newer = place(12288, 1700000700);
  EXPECT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &newer), 1);
  holder->release();

  ASSERT_TRUE(lumeno::testing::waitForState(
      [&] {
        return !std::filesystem::exists(keptChangesFile()) && NoteRows(u"info_type = 0 and mark_position = 12288") == 1;
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(NoteRows(u"info_type = 0"), 1) << "one place row";
  EXPECT_EQ(NoteRows(u"info_type = 0 and mark_position = 12288"), 1) << "the newer place stands";
  EXPECT_EQ(NoteRows(u"info_type = 1 and mark_position = 2048"), 1);
  EXPECT_EQ(NoteRows(u"info_type = 2 and mark_position = 900"), 1);
  EXPECT_EQ(NoteRows(u"mark_position = 500 and memo = '메모'"), 1);
  table->release(table);
}

// A library opened while another program holds the notes file, readers
// kept out too (the reader starting while a backup runs): the open waits
// the short moment once, not the busy time-out at each of its checks; the
// place and changes made meanwhile are kept and written once the file
// frees, and nothing of the file is taken for damage.
TEST(HeldNotesFileAtTheOpen, TheOpenWaitsOnceAndTheChangesMadeMeanwhileAreWrittenOnceTheFileFrees) {
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* first = Shelvane_new();
  ASSERT_NE(first, nullptr);
  ShelvaneReadInfo stored = place(4096, 1700000000);
  ASSERT_EQ(first->saveLastPosition(first, kBook, kSplit, kType, &stored), 1);
  first->release(first);

  HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held());
  const size_t threads = threadCount();
  const auto start = Clock::now();
  Shelvane_Tag* table = Shelvane_new();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  ASSERT_NE(table, nullptr);
  // A wait that ran out the busy time-out even once would take this long.
  EXPECT_LT(took.count(), SQLiteDatabase::kBusyTimeoutMs) << "the open waited out the other program";
  ShelvaneReadInfo read{};
  EXPECT_EQ(table->readLastPosition(table, kBook, kSplit, kType, &read), SHELVANE_PLACE_UNREADABLE);
  ShelvaneReadInfo newer = place(8192, 1700000100);
  EXPECT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &newer), 1);
  holder.release();

  ASSERT_TRUE(lumeno::testing::waitForState([&] { return NoteRows(u"info_type = 0 and mark_position = 8192") == 1; },
                                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }));
  EXPECT_EQ(NoteRows(u"info_type = 0"), 1) << "one place row";
  releaseAndWaitForTheWriter(table, threads);
  EXPECT_TRUE(std::filesystem::exists(notesFile()));
  EXPECT_EQ(Shelvane_takeDamageNotice(nullptr, 0), 0) << "a held file is no damaged file";
}

}  // namespace
