// A book file the reader downloaded, registered through the entry table:
// it lands on the shelf as a book, a serial episode or a series volume
// (then answered by the catalogue entry), and an empty record changes
// nothing.  The store simulator serves the covers that get queued.  Under
// another program's hold that outlasts a writer's wait, the registration
// ends as that wait ends and tells the hold.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelvane_testing/sync_fixture.h"
#include "testing/held_sqlite_file.h"
#include "testing/state_wait.h"

namespace shelvane_tests {
namespace {

template <std::size_t Width>
void setText(char16_t (&target)[Width], std::u16string_view text) {
  std::u16string(text).copy(target, Width - 1);
  target[std::min(text.size(), Width - 1)] = u'\0';
}

using RegisterDownload = SyncTest;

TEST_F(RegisterDownload, BooksSerialsAndSeriesVolumesReachTheShelf) {
  Shelvane_Tag* table = open();
  const struct Case {
    const char16_t* bookNum;
    const char16_t* serialNum;
    const char16_t* seriesNum;
    int32_t count;
  } cases[] = {
      {u"100000001", u"", u"", 0},
      {u"100000021", u"se0000002", u"", 3},
      {u"100000031", u"", u"S00000003", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::u16string(c.bookNum).size());
    ShelvaneBookInfo record{};
    record.service_type = 2;
    setText(record.user_num, u"{0123456789abcdef0123456789abcdef0123}");
    setText(record.book_num, c.bookNum);
    setText(record.serial_num, c.serialNum);
    setText(record.series_num, c.seriesNum);
    setText(record.split_num, kSplit);
    setText(record.file_type, kType);
    setText(record.file_name, u"/books/책.bpub");
    setText(record.reader_type, u"R");
    setText(record.title, u"받은 책");
    record.adult = 1;
    record.serialcount = c.count;
    record.series_count = c.count;
    EXPECT_EQ(table->registerDownload(table, &record), 0);
    EXPECT_EQ(table->registerDownload(table, &record), 0);  // a second time changes nothing

    const char16_t* number = c.serialNum[0] ? c.serialNum : c.bookNum;
    ShelvaneBookInfo found{};
    ASSERT_EQ(table->getBookInfo(table, number, kSplit, kType, &found), 1);
    EXPECT_EQ(std::u16string(found.title), u"받은 책");
    EXPECT_EQ(std::u16string(found.user_num), u"{0123456789abcdef0123456789abcdef0123}");
    EXPECT_EQ(std::u16string(found.file_name), u"/books/책.bpub");
    EXPECT_EQ(std::u16string(found.reader_type), u"R");
    EXPECT_EQ(found.adult, 1);
    EXPECT_GT(found.download_time, 0);
    EXPECT_EQ(c.seriesNum[0] ? found.series_count : c.serialNum[0] ? found.serialcount : 0, c.count);
  }
}

TEST_F(RegisterDownload, EmptyRecordRegistersNothing) {
  Shelvane_Tag* table = open();
  ShelvaneBookInfo record{};
  setText(record.title, u"번호 없는 책");
  EXPECT_EQ(table->registerDownload(table, &record), 0);
  EXPECT_EQ(library->getAllBookCount(), 0);
}

// The hold the registration meets outlasts twice a writer's wait: a
// connection of this test (SQLite's own, with that busy time-out) waiting
// for the same write lock gives up only after it.  The registration must have told its failure by then,
// and must not have written the book.
TEST_F(RegisterDownload, AHoldLongerThanTheWaitIsToldAsTheWaitEnds) {
  Shelvane_Tag* table = open();
  const std::u16string download = library_files::libraryFile(library_files::kDownloadFile);
  lumeno::testing::HeldSqliteFile holder(lumeno::toNativePath(download),
                                         lumeno::testing::HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held());

  ShelvaneBookInfo record{};
  record.service_type = 2;
  setText(record.book_num, kBook);
  setText(record.split_num, kSplit);
  setText(record.file_type, kType);
  setText(record.file_name, u"/books/10000000101.bpub");
  std::atomic<bool> registered = false;
  std::atomic<int> outcome = -1;
  std::thread registration([&] {
    table->registerDownload(table, &record);
    outcome = table->lastWriteFailure(table);
    registered = true;
  });
  std::atomic<bool> longerWaitOver = false;
  std::thread longerWait([&] {
    sqlite3* db = nullptr;
    if (sqlite3_open(lumeno::utf16ToUtf8(download).c_str(), &db) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2 * SQLiteDatabase::kBusyTimeoutMs);
      if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    longerWaitOver = true;
  });
  ASSERT_TRUE(lumeno::testing::waitForState([&] { return registered || longerWaitOver; },
                                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }));
  EXPECT_TRUE(registered) << "the registration still waited after twice a writer's wait";
  registration.join();
  EXPECT_EQ(outcome, SHELVANE_WRITE_BUSY);
  EXPECT_TRUE(holder.held());
  longerWait.join();
  holder.release();
  ShelvaneBookInfo found{};
  EXPECT_EQ(table->getBookInfo(table, kBook, kSplit, kType, &found), 0) << "the book was registered all the same";
}

}  // namespace
}  // namespace shelvane_tests
