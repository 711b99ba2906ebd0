// The recovery of the library's files as the shelf and the reader meet it
// when they open the library: a commit torn by a killed writer comes back
// whole through SQLite's own journal; a salvage ends past rows it cannot
// read, whatever gaps their ids leave; a salvage killed half-way is finished
// and told by the next start, which counts only the rows it carried; a
// damaged file goes aside with its journals, a journal a kill left behind
// following it; a line of the recovery's record that does not read is told;
// only regular files are opened, anything else is set aside and named by
// its cause; and the notice stays until someone has seen it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "db/damaged_file_notice.h"
#include "db/library_files.h"
#include "db/library_recovery.h"
#include "db/shelvane.h"
#include "db_testing/damaged_database.h"
#include "db_testing/killed_writer.h"
#include "db_testing/memo_rows.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelf/vantiro_shelf.h"
#include "shelvane/shelvane.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kMemos = 60;
// A start that has not ended by then never will.
constexpr auto kStartEnds = 60s;

fs::path notesFile() { return lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile)); }

// A library whose notes file holds `memos` memos of one book (ids from 1).
void makeLibrary(int memos) {
  fs::remove_all(library_files::libraryFolder());
  shelf::VantiroShelf::defaultBookshelfId = 0;
  auto library = Shelvane::create();
  ASSERT_TRUE(library->insertReadInfoList(dbtest::memosOfOneBook(memos)));
}

// Runs statements on the notes file through a connection of the test's own.
void onNotes(const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(notesFile().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The ids of the memos the library object finds, each with its own text.
std::set<int32_t> memosFound(Shelvane& library, const std::set<int32_t>& ids) {
  std::set<int32_t> found;
  for (int32_t id : ids)
    if (auto memo = library.selectReadInfo(id); memo && memo->getMemo() == dbtest::memoText(id)) found.insert(id);
  return found;
}

std::set<int32_t> idsUpTo(int32_t last) {
  std::set<int32_t> ids;
  for (int32_t id = 1; id <= last; ++id) ids.insert(id);
  return ids;
}

// The reader's way: the notes of the book through the library module's table.
int memosThroughTheTable() {
  Shelvane_Tag* table = Shelvane_new();
  if (!table) return -1;
  int rows = 0;
  void* list = table->listReadInfo(table, u"100000001", u"01", u"E");
  ShelvaneReadInfo row{};
  if (list && table->beginList(table, list)) {
    do ++rows;
    while (table->nextListItem(table, list, &row));
  }
  table->release(table);
  return rows;
}

// A start opening the library in a child process, killed at `killAt` when
// one is given: its exit status, or nothing when it has not ended.
std::optional<int> startInChild(std::optional<dbtest::KillPoint> killAt = std::nullopt) {
  return dbtest::runInChild(
      [killAt] {
        if (killAt) dbtest::killSqliteAt(*killAt);
        Shelvane::create();
        return 0;
      },
      kStartEnds);
}

std::u16string readerNotice() {
  std::u16string notice(4096, u'\0');
  notice.resize(size_t(std::max(0, Shelvane_takeDamageNotice(notice.data(), int32_t(notice.size())))));
  return notice;
}

// A library whose notes file lost a table page, and a start killed in the
// middle of the salvage of its rows: `done` says what the damage left.
void killASalvageHalfWay(dbtest::DamageDone& done) {
  makeLibrary(kMemos);
  done = dbtest::damageDatabase(notesFile(), dbtest::Damage::ZeroedTablePage, "readinfo");
  ASSERT_GT(done.rowsLeft, 0);
  const auto killed = startInChild(dbtest::KillPoint::SalvageRead);
  ASSERT_EQ(killed, -SIGKILL) << "the start was killed inside the salvage";
}

TEST(LibraryRecovery, ACommitTornOnPageOneByAKilledWriterComesBackWithEveryMemo) {
  lumeno::testing::TemporaryHome home;
  for (const bool shelfFirst : {true, false}) {
    SCOPED_TRACE(shelfFirst ? "the shelf starts first" : "the reader starts first");
    makeLibrary(kMemos);
    const std::string before = lumeno::testing::readFile(notesFile());
    const auto writer = dbtest::runInChild(
        [] {
          dbtest::killSqliteAt(dbtest::KillPoint::TornFirstPageOfNotes);
          sqlite3* db = nullptr;
          sqlite3_open(notesFile().c_str(), &db);
          sqlite3_exec(db, "begin; update readinfo set memo = 'x'; commit;", nullptr, nullptr, nullptr);
          return 0;
        },
        kStartEnds);
    ASSERT_EQ(writer, -SIGKILL) << "the writer was killed inside its commit";
    ASSERT_TRUE(fs::exists(notesFile().string() + "-journal"));
    ASSERT_EQ(lumeno::testing::readFile(notesFile()).substr(0, 16), std::string(16, '\0')) << "page 1 torn";

    const auto shelfStarts = [] {
      auto shelf = shelf::VantiroShelf::create(false);
      EXPECT_TRUE(shelf->getLibrary()->damagedFiles().empty());
      EXPECT_EQ(memosFound(*shelf->getLibrary(), idsUpTo(kMemos)).size(), size_t(kMemos));
    };
    const auto readerStarts = [] {
      EXPECT_EQ(memosThroughTheTable(), kMemos);
      EXPECT_EQ(readerNotice(), u"");
    };
    if (shelfFirst) {
      shelfStarts();
      readerStarts();
    } else {
      readerStarts();
      shelfStarts();
    }
    EXPECT_FALSE(fs::exists(notesFile().string() + "-journal")) << "rolled back by SQLite";
    EXPECT_EQ(lumeno::testing::readFile(notesFile()).substr(0, 100), before.substr(0, 100));
  }
}

// Rows whose record cannot be read (a long memo whose overflow pages were
// lost) at the places a walk by rowid meets them worst: the table's first
// row, its last, and a row behind a gap of 10^8 ids.  Every other row comes
// back, and the start ends.
TEST(LibraryRecovery, ASalvageEndsPastRowsWhoseRecordsAreLostAndKeepsEveryOther) {
  lumeno::testing::TemporaryHome home;
  constexpr int32_t kGap = 100'000'000;
  const struct Case {
    const char* what;
    int32_t brokenId;  // the long memo, among rows 1 … 200 (and 201 + kGap … 210 + kGap)
  } cases[] = {{"the first row", 1}, {"the last row", 210 + kGap}, {"behind a gap of 10^8", 201 + kGap}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeLibrary(200);
    std::string moreRows = "begin;";
    for (int32_t id = 201 + kGap; id <= 210 + kGap; ++id)
      moreRows += "insert into readinfo (id, download_id, book_num, split_num, file_type, info_type, memo, "
                  "deleted_yn, uploaded_yn) values (" +
                  std::to_string(id) + ", 1, '100000001', '01', 'E', 3, '" +
                  lumeno::utf16ToUtf8(dbtest::memoText(id)) + "', 'N', 'N');";
    onNotes(moreRows + "commit;");
    onNotes("update readinfo set memo = memo || printf('%.30000c', 'x') where id = " + std::to_string(c.brokenId));
    // Every overflow page is the long memo's.
    std::string bytes = lumeno::testing::readFile(notesFile());
    const size_t pageSize = size_t(uint8_t(bytes[16])) << 8 | uint8_t(bytes[17]);
    int zeroed = 0;
    {
      sqlite3* db = nullptr;
      sqlite3_stmt* pages = nullptr;
      sqlite3_open_v2(notesFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
      sqlite3_prepare_v2(db, "select pageno from dbstat where pagetype = 'overflow'", -1, &pages, nullptr);
      while (sqlite3_step(pages) == SQLITE_ROW) {
        std::fill_n(bytes.begin() + ptrdiff_t((sqlite3_column_int64(pages, 0) - 1) * int64_t(pageSize)), pageSize,
                    '\0');
        ++zeroed;
      }
      sqlite3_finalize(pages);
      sqlite3_close(db);
    }
    ASSERT_GT(zeroed, 3);
    lumeno::testing::writeFile(notesFile(), bytes);

    const auto start = startInChild();
    ASSERT_EQ(start, 0) << "the start that salvages the notes never ended";
    auto library = Shelvane::create();
    ASSERT_EQ(library->damagedFiles().size(), 1u);
    std::set<int32_t> others = idsUpTo(200);
    for (int32_t id = 201 + kGap; id <= 210 + kGap; ++id) others.insert(id);
    others.erase(c.brokenId);
    EXPECT_EQ(library->damagedFiles()[0].rowsCarried, int64_t(others.size()));
    EXPECT_EQ(memosFound(*library, others), others);
  }
}

TEST(LibraryRecovery, ASalvageKilledHalfWayIsFinishedAndToldByTheNextStart) {
  lumeno::testing::TemporaryHome home;
  dbtest::DamageDone done;
  ASSERT_NO_FATAL_FAILURE(killASalvageHalfWay(done));

  auto shelf = shelf::VantiroShelf::create(false);
  Shelvane& library = *shelf->getLibrary();
  ASSERT_EQ(library.damagedFiles().size(), 1u);
  const library_files::DamagedFile& found = library.damagedFiles()[0];
  EXPECT_EQ(found.rowsCarried, done.rowsLeft);
  EXPECT_EQ(lumeno::testing::readFile(found.keptAs), done.bytes) << "the damaged file is kept as it was";
  EXPECT_EQ(int64_t(memosFound(library, idsUpTo(kMemos)).size()), done.rowsLeft);
  const std::u16string notice = library_files::damagedLibraryNotice(library.damagedFiles());
  EXPECT_NE(notice.find(lumeno::u16format(u" %d개를 되살렸습니다.", int(done.rowsLeft))), std::u16string::npos)
      << lumeno::utf16ToUtf8(notice);
  EXPECT_NE(notice.find(lumeno::fromNativePath(found.keptAs.filename())), std::u16string::npos);
}

TEST(LibraryRecovery, ADamagedFileGoesAsideWithItsJournalsAndNoneIsDeleted) {
  lumeno::testing::TemporaryHome home;
  makeLibrary(kMemos);
  const std::string garbage(lumeno::testing::readFile(notesFile()).size(), 'g');
  lumeno::testing::writeFile(notesFile(), garbage);
  const char* const companions[] = {"-journal", "-wal", "-shm"};
  for (const char* suffix : companions)
    lumeno::testing::writeFile(notesFile().string() + suffix, std::string("kept ") + suffix);

  auto library = Shelvane::create();
  ASSERT_EQ(library->damagedFiles().size(), 1u);
  const fs::path keptAs = library->damagedFiles()[0].keptAs;
  EXPECT_EQ(lumeno::testing::readFile(keptAs), garbage);
  for (const char* suffix : companions) {
    EXPECT_EQ(lumeno::testing::readFile(keptAs.string() + suffix), std::string("kept ") + suffix) << suffix;
    EXPECT_FALSE(fs::exists(notesFile().string() + suffix)) << suffix;
  }
  auto memo = dbtest::memosOfOneBook(1)[0];
  EXPECT_TRUE(library->insertReadInfo(memo.get(), library_files::ChangeOrder::now())) << "the new file takes notes";
}

// A start killed after the damaged file went aside and before its journal
// followed: the next start moves the journal beside the file before it
// makes the new one (which would take the journal for its own, and SQLite
// delete it), and none of them is deleted.
TEST(LibraryRecovery, AJournalLeftBehindByAKilledMoveFollowsItsFile) {
  lumeno::testing::TemporaryHome home;
  makeLibrary(kMemos);
  const std::string garbage(lumeno::testing::readFile(notesFile()).size(), 'g');
  lumeno::testing::writeFile(notesFile(), garbage);
  const std::string journal = "a killed writer's journal";
  lumeno::testing::writeFile(notesFile().string() + "-journal", journal);
  const auto killed = startInChild(dbtest::KillPoint::JournalSetAside);
  ASSERT_EQ(killed, -SIGKILL) << "the start was killed between the moves";
  ASSERT_FALSE(fs::exists(notesFile()));
  ASSERT_EQ(lumeno::testing::readFile(notesFile().string() + "-journal"), journal) << "left under the live name";

  auto library = Shelvane::create();
  ASSERT_EQ(library->damagedFiles().size(), 1u);
  const fs::path keptAs = library->damagedFiles()[0].keptAs;
  EXPECT_EQ(lumeno::testing::readFile(keptAs), garbage);
  EXPECT_EQ(lumeno::testing::readFile(keptAs.string() + "-journal"), journal) << "the journal follows its file";
  EXPECT_FALSE(fs::exists(notesFile().string() + "-journal"));
  auto memo = dbtest::memosOfOneBook(1)[0];
  EXPECT_TRUE(library->insertReadInfo(memo.get(), library_files::ChangeOrder::now())) << "the new file takes notes";
}

// A line of the recovery's record that does not read names a file that may
// still lie aside, its rows never carried: it is told, and kept until the
// notice was seen.
TEST(LibraryRecovery, ARecordLineThatDoesNotReadIsToldUntilSeen) {
  lumeno::testing::TemporaryHome home;
  makeLibrary(kMemos);
  const fs::path record = library_files::libraryFolder() / "library-recovery";
  const std::string line = "readinfo.db\treadinfo.db.damaged-Ab12Cd\tnot a number";
  lumeno::testing::writeFile(record, line + "\n");
  // A damage found meanwhile rewrites the record.
  lumeno::testing::writeFile(lumeno::toNativePath(library_files::libraryFile(library_files::kBookshelfFile)),
                             std::string(8192, 'g'));
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "the start that rewrites the record" : "the next start");
    auto library = Shelvane::create();
    const std::u16string notice = library_files::damagedLibraryNotice(library->damagedFiles());
    EXPECT_NE(notice.find(u"내서재 복구 기록의 한 줄을 읽지 못했습니다."), std::u16string::npos)
        << lumeno::utf16ToUtf8(notice);
    EXPECT_NE(notice.find(u"readinfo.db readinfo.db.damaged-Ab12Cd not a number"), std::u16string::npos)
        << lumeno::utf16ToUtf8(notice);
    EXPECT_NE(notice.find(u"책꽂이 파일이 손상되어"), std::u16string::npos) << lumeno::utf16ToUtf8(notice);
  }
  EXPECT_EQ(memosThroughTheTable(), kMemos);
  EXPECT_NE(readerNotice().find(u"내서재 복구 기록의 한 줄을 읽지 못했습니다."), std::u16string::npos);
  Shelvane_damageNoticeSeen();
  EXPECT_TRUE(Shelvane::create()->damagedFiles().empty());
  EXPECT_FALSE(fs::exists(record));
}

// A salvage killed half-way, and memos written into the new file before
// the next start finished it (an older program that knows no record): the
// rows whose numbers those memos took stay theirs, and the notice counts
// only the rows that came back.
TEST(LibraryRecovery, AResumedSalvageCountsOnlyTheRowsItCarried) {
  lumeno::testing::TemporaryHome home;
  dbtest::DamageDone done;
  ASSERT_NO_FATAL_FAILURE(killASalvageHalfWay(done));
  constexpr int kNewer = 5;
  std::string newer = "begin;";
  for (int i = 0; i < kNewer; ++i)
    newer += "insert into readinfo (download_id, book_num, split_num, file_type, info_type, memo, deleted_yn, "
             "uploaded_yn) values (1, '100000001', '01', 'E', 3, '나중 메모', 'N', 'N');";
  onNotes(newer + "commit;");

  auto library = Shelvane::create();
  ASSERT_EQ(library->damagedFiles().size(), 1u);
  for (int32_t id = 1; id <= kNewer; ++id) {
    auto memo = library->selectReadInfo(id);
    ASSERT_TRUE(memo) << id;
    EXPECT_EQ(memo->getMemo(), u"나중 메모") << id;
  }
  const int64_t carried = int64_t(memosFound(*library, idsUpTo(kMemos)).size());
  ASSERT_LT(carried, done.rowsLeft) << "some rows that still read lost their numbers to the newer memos";
  EXPECT_EQ(library->damagedFiles()[0].rowsCarried, carried);
  const std::u16string notice = library_files::damagedLibraryNotice(library->damagedFiles());
  EXPECT_NE(notice.find(lumeno::u16format(u" %d개를 되살렸습니다.", int(carried))), std::u16string::npos)
      << lumeno::utf16ToUtf8(notice);
}

// Something other than a regular file in the notes file's place is never
// opened (a pipe would hold the start for good): it goes aside as it is,
// its cause is told, and a new file takes the notes.
TEST(LibraryRecovery, OnlyRegularFilesAreOpenedAndAnythingElseIsToldByItsCause) {
  lumeno::testing::TemporaryHome home;
  const struct Case {
    const char* what;
    void (*make)(const fs::path& place);
    bool (*kindOf)(const fs::path& kept);
    library_files::DamageCause cause;
    std::u16string told;
  } cases[] = {
      {"a named pipe", [](const fs::path& place) { ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0); },
       [](const fs::path& kept) { return fs::is_fifo(fs::symlink_status(kept)); },
       library_files::DamageCause::NamedPipe, u"독서 기록 파일 자리에 있는 것이 이름 있는 파이프(FIFO)여서 열지 않고"},
      {"a symbolic link",
       [](const fs::path& place) {
         fs::copy_file(place.string() + ".sound", place.string() + ".target");
         fs::create_symlink(place.string() + ".target", place);
       },
       [](const fs::path& kept) { return fs::is_symlink(fs::symlink_status(kept)); },
       library_files::DamageCause::SymbolicLink, u"독서 기록 파일 자리에 있는 것이 심볼릭 링크여서 열지 않고"},
      {"a folder", [](const fs::path& place) { fs::create_directory(place); },
       [](const fs::path& kept) { return fs::is_directory(fs::symlink_status(kept)); },
       library_files::DamageCause::Folder, u"독서 기록 파일 자리에 있는 것이 폴더여서 열지 않고"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeLibrary(kMemos);
    fs::rename(notesFile(), notesFile().string() + ".sound");
    c.make(notesFile());

    const auto start = startInChild();
    ASSERT_EQ(start, 0) << "the start never ended";
    auto library = Shelvane::create();
    ASSERT_EQ(library->damagedFiles().size(), 1u);
    const library_files::DamagedFile& found = library->damagedFiles()[0];
    EXPECT_EQ(found.cause, c.cause);
    EXPECT_TRUE(c.kindOf(found.keptAs)) << "kept aside as it was";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(notesFile())));
    auto memo = dbtest::memosOfOneBook(1)[0];
    EXPECT_TRUE(library->insertReadInfo(memo.get(), library_files::ChangeOrder::now())) << "the new file takes notes";
    const std::u16string notice = library_files::damagedLibraryNotice(library->damagedFiles());
    EXPECT_NE(notice.find(c.told), std::u16string::npos) << lumeno::utf16ToUtf8(notice);
  }
}

// The notes name rows of a download list that is lost; a re-pointing that
// could not be written (another program held the notes file past the
// time-out) is done again by the next start, before anything reads a note,
// so no note keeps a number the new list gives another book.
TEST(LibraryRecovery, ARePointingThatCouldNotBeWrittenIsDoneAgainByTheNextStart) {
  lumeno::testing::TemporaryHome home;
  makeLibrary(kMemos);
  lumeno::testing::writeFile(lumeno::toNativePath(library_files::libraryFile(library_files::kDownloadFile)),
                             std::string(8192, 'g'));
  {
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(notesFile().c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
    auto library = Shelvane::create();
    EXPECT_EQ(library->damagedFiles().size(), 1u);
    EXPECT_EQ(library->selectReadInfo(1)->getDownloadId(), 1) << "not written while the file was held";
    sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
  }
  auto library = Shelvane::create();
  for (int32_t id = 1; id <= kMemos; ++id) EXPECT_EQ(library->selectReadInfo(id)->getDownloadId(), 0) << id;
}

// The notes file damaged under a running reader: the place saved at the
// book's close and a memo added after go into the recovered file, and the
// damage is told.
TEST(LibraryRecovery, NotesWrittenIntoAFileDamagedUnderTheReaderGoIntoTheRecoveredFile) {
  lumeno::testing::TemporaryHome home;
  makeLibrary(kMemos);
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  const dbtest::DamageDone done = dbtest::damageDatabase(notesFile(), dbtest::Damage::Garbage, "readinfo");
  ShelvaneReadInfo place{};
  place.mark_position = 1234;
  std::char_traits<char16_t>::copy(place.content, u"OEBPS/chapter-09.xhtml", 22);
  EXPECT_EQ(table->saveLastPosition(table, u"100000001", u"01", u"E", &place), 1);
  ShelvaneReadInfo memo{};
  memo.info_type = 3;
  memo.mark_position = 99999;
  std::char_traits<char16_t>::copy(memo.memo, u"새 메모", 4);
  EXPECT_EQ(table->addReadInfo(table, u"100000001", u"01", u"E", &memo), 1);
  ShelvaneReadInfo read{};
  EXPECT_EQ(table->getLastPosition(table, u"100000001", u"01", u"E", &read), 1);
  EXPECT_EQ(read.mark_position, 1234);
  table->release(table);
  const auto library = Shelvane::create();
  ASSERT_EQ(library->damagedFiles().size(), 1u) << "told at the next start";
  EXPECT_EQ(lumeno::testing::readFile(library->damagedFiles()[0].keptAs), done.bytes);
}

// A start that ended before anyone saw its notice (a kill, a log-out) leaves
// it to the next start; once seen, it is not told again.
TEST(LibraryRecovery, TheNoticeIsToldAgainUntilItWasSeen) {
  lumeno::testing::TemporaryHome home;
  makeLibrary(kMemos);
  lumeno::testing::writeFile(notesFile(), std::string(8192, 'g'));
  EXPECT_EQ(Shelvane::create()->damagedFiles().size(), 1u);
  const auto untold = Shelvane::create()->damagedFiles();
  ASSERT_EQ(untold.size(), 1u) << "not seen yet";
  // The reader takes the notice, and its window closes before it was seen.
  EXPECT_EQ(memosThroughTheTable(), 0);
  const std::u16string notice = readerNotice();
  EXPECT_NE(notice.find(lumeno::fromNativePath(untold[0].keptAs.filename())), std::u16string::npos);
  EXPECT_EQ(Shelvane::create()->damagedFiles().size(), 1u);
  // The next reader shows it, and it is seen.
  EXPECT_EQ(memosThroughTheTable(), 0);
  EXPECT_EQ(readerNotice(), notice);
  Shelvane_damageNoticeSeen();
  EXPECT_TRUE(Shelvane::create()->damagedFiles().empty());
  EXPECT_EQ(memosThroughTheTable(), 0);
  EXPECT_EQ(readerNotice(), u"");
}

}  // namespace
