// The statements of download.db on tables download, book, serial and
// series, through `DownloadDAO`.  Lists, filters, sorting and search over a
// whole library are exercised through the facade (shelvane_test.cpp).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

#include "db/download_dao.h"
#include "db_test_support.h"
#include "testing/scratch.h"

namespace {

using dbtest::Inspect;

// Gives each test a new download.db and short ways to build, insert and mark rows as read. The DAO
// does the work under test, while a separate Inspect connection checks what was really stored or
// sets up what the DAO itself would not write.
class DownloadQueries : public ::testing::Test {
 protected:
  // Only builds the record; inserted also stores it. The defaults let most tests tell rows apart
  // by book number alone.
  FW::RefPtr<DownloadDTO> download(std::u16string bookNum, std::u16string splitNum = u"001",
                                   std::u16string fileType = u"A") {
    auto record = DownloadDTO::create();
    record->setServiceType(1);
    record->setBookNum(std::move(bookNum));
    record->setSplitNum(std::move(splitNum));
    record->setFileType(std::move(fileType));
    return record;
  }
  // A failed insert is noted with EXPECT, since ASSERT cannot be used in a function that returns a
  // value; the record comes back either way.
  FW::RefPtr<DownloadDTO> inserted(std::u16string bookNum, std::u16string splitNum = u"001") {
    auto record = download(std::move(bookNum), std::move(splitNum));
    EXPECT_TRUE(dao->insertDownload(record.get()));
    return record;
  }
  // Sets the time and progress in the caller's record as well as in its row, so a later update
  // made from the same record still carries them.
  void read(DownloadDTO& record, int64_t time) {
    record.setLastReadTime(time);
    record.setReadProgress(u"12.5");
    ASSERT_TRUE(dao->updateLastRead(&record));
  }

  // The members are built in this order and destroyed in reverse: the DAO needs the path, the path
  // needs the folder, and the DAO is gone before the folder is.
  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder scratch;
  std::u16string path = dbtest::databasePath(scratch, u"download.db");
  FW::RefPtr<DownloadDAO> dao = DownloadDAO::create(path);
};

TEST_F(DownloadQueries, InsertedRowReadsBackWithNullsForEmptyValues) {
  auto record = download(u"B0000'001");
  record->setAdult(u"");
  record->setFileName(u"/books/it's 100%_책.bpub");
  record->setReaderType(u"R");
  ASSERT_TRUE(dao->insertDownload(record.get()));
  Inspect file(path);
  EXPECT_EQ(file.text(u"select adult from download"), u"N");
  // None of the three was set on the record; a time left at 0 is stored as NULL and reads back as
  // 0 below.
  EXPECT_EQ(file.number(u"select count(*) from download where download_time is null and serial_num is null and "
                        u"last_read_time is null"),
            1);
  auto read = dao->selectDownloadByFileName(u"/books/it's 100%_책.bpub");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->getBookNum(), u"B0000'001");
  EXPECT_EQ(read->getDownloadTime(), 0);
  EXPECT_EQ(read->getReaderType(), u"R");
  EXPECT_EQ(read->getKind(), DownloadDTO::kDownload);
  // The name without its ending must not match, although it holds the wildcards % and _ of LIKE.
  EXPECT_FALSE(dao->selectDownloadByFileName(u"/books/it's 100%_책"));
  EXPECT_TRUE(dao->selectDownloadByBookNum(u"B0000'001", u"001", u"A"));
}

TEST_F(DownloadQueries, ListInsertStoresNForAnEmptyAdultMark) {
  DTOList<DownloadDTO> records = {download(u"B00000001"), download(u"B00000002")};
  records[0]->setAdult(u"");
  ASSERT_TRUE(dao->insertDownloadList(records));
  // Only rows with a read time are counted, so both get one. The count without adult books must
  // then take in the row whose mark was left empty.
  for (auto& record : records) read(*record, 1700000000);
  EXPECT_EQ(dao->getRecentReadCount(false), 2);
}

// The trigger refuses only the third record, after the first two have gone in. Their rows must be
// undone and their ids set back to -1 too, or the caller would hold ids of rows that do not exist.
TEST_F(DownloadQueries, ListInsertThatFailsRollsBackAndForgetsEveryId) {
  Inspect(path).exec(
      u"create trigger refuse before insert on download when new.book_num = 'FAIL' begin select raise(abort, "
      u"'refused'); end");
  DTOList<DownloadDTO> records = {download(u"B00000001"), download(u"B00000002"), download(u"FAIL")};
  EXPECT_FALSE(dao->insertDownloadList(records));
  for (auto& record : records) EXPECT_EQ(record->getId(), -1);
  EXPECT_EQ(Inspect(path).number(u"select count(*) from download"), 0);
  EXPECT_FALSE(dao->insertDownloadList({}));
}

TEST_F(DownloadQueries, ABatchKeepsEveryWriteOrNone) {
  // Kept: every operation of the body, its reads seeing its own writes.
  EXPECT_TRUE(dao->runBatch([&] {
    inserted(u"B00000001");
    // Asked on the same DAO inside the batch, this read must see the insert just made, although it
    // is not committed yet.
    return bool(dao->selectDownloadByBookNum(u"B00000001", u"001", u"A"));
  }));
  // The body gives up: nothing of it is kept.
  EXPECT_FALSE(dao->runBatch([&] {
    inserted(u"B00000002");
    return false;
  }));
  // A write fails half way: nothing is kept, and the writes after it are
  // refused rather than each kept on its own.
  Inspect(path).exec(
      u"create trigger fail before insert on download when new.book_num = 'FAIL' begin select abs(-9223372036854775807 "
      u"- 1); end");
  // The absolute value of the smallest 64-bit integer does not fit, so SQLite reports an overflow
  // and the FAIL insert fails. The body still returns true, which shows that a failed write is
  // enough to undo the batch.
  EXPECT_FALSE(dao->runBatch([&] {
    dao->insertDownload(download(u"B00000003").get());
    EXPECT_FALSE(dao->insertDownload(download(u"FAIL").get()));
    // Nothing is wrong with this row itself; it is refused because the batch has already failed.
    EXPECT_FALSE(dao->insertDownload(download(u"B00000004").get()));
    return true;
  }));
  // Only the row of the first batch is left: neither B00000003, written before the failure, nor
  // B00000004, tried after it.
  EXPECT_EQ(Inspect(path).text(u"select group_concat(book_num) from download"), u"B00000001");
  // The file is free again for every later operation.
  EXPECT_TRUE(dao->insertDownload(download(u"B00000005").get()));
}

// A held connection stays open between operations, yet holds no lock
// there: another program takes the write lock at once, without waiting, and
// what it wrote is what the held connection reads next.  Released, the
// connection closes and the rows stay.
TEST_F(DownloadQueries, AHeldConnectionLeavesTheFileFreeAndSeesOtherProgramsWrites) {
  inserted(u"B00000001");
  Inspect other(path);
  // With no waiting time, a lock left behind by the held connection makes the next begin fail at
  // once instead of being waited out.
  sqlite3_busy_timeout(other.db->handle(), 0);
  dao->holdConnection();
  for (int i = 2; i <= 4; ++i) {
    // Uses the held connection right before the other one asks for the file, so a read lock kept
    // after the query would block the exclusive begin.
    ASSERT_TRUE(dao->selectDownloadByBookNum(u"B00000001", u"001", u"A"));
    other.exec(u"begin exclusive");
    other.exec(lumeno::u16format(u"insert into download (service_type, book_num, split_num, file_type) values (1, "
                                 u"'B%08d', '001', 'A')",
                                 i));
    other.exec(u"commit");
    // The row was written after the held connection last read, so data it kept from before would
    // not have it.
    EXPECT_TRUE(dao->selectDownloadByBookNum(lumeno::u16format(u"B%08d", i), u"001", u"A")) << i;
  }
  dao->releaseConnection();
  EXPECT_TRUE(dao->selectDownloadByBookNum(u"B00000004", u"001", u"A"));
}

TEST_F(DownloadQueries, EmptySplitNumberMatchesOnlyTheEmptyText) {
  auto empty = inserted(u"B00000001", u"");
  auto none = download(u"B00000002", u"");
  ASSERT_TRUE(dao->insertDownload(none.get()));  // an empty split number is stored as NULL
  // In SQL a comparison with NULL is never true, so the empty text does not find a split number
  // stored as NULL.
  auto found = dao->selectDownloadByBookNum(u"B00000001", u"", u"A");
  EXPECT_FALSE(found);
  // Written past the DAO, which stores an empty split number as NULL. Only this row then holds a
  // real empty text; B00000002 keeps its NULL and stays unfound.
  Inspect(path).exec(u"update download set split_num = '' where book_num = 'B00000001'");
  found = dao->selectDownloadByBookNum(u"B00000001", u"", u"A");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->getId(), empty->getId());
  EXPECT_FALSE(dao->selectDownloadByBookNum(u"B00000002", u"", u"A"));
}

TEST_F(DownloadQueries, RecentReadRowsNeedATimeAndAFileNewestFirst) {
  std::vector<FW::RefPtr<DownloadDTO>> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(inserted(u"B0000000" + lumeno::u16format(u"%d", i)));
  // Rows 0 to 3 get rising times and row 4 gets none, so four count as read. Once row 1 is marked
  // adult, three are left for a reader without adult books.
  for (int i = 0; i < 4; ++i) read(*rows[size_t(i)], 1700000000 + i);
  rows[1]->setAdult(u"Y");
  ASSERT_TRUE(dao->updateDownload(rows[1].get()));
  EXPECT_EQ(dao->getRecentReadCount(true), 4);
  EXPECT_EQ(dao->getRecentReadCount(false), 3);

  // Row 3 has the newest time. After its reset it no longer counts as read, and the two newest are
  // rows 2 and 1.
  ASSERT_TRUE(dao->resetDownload(rows[3].get()));
  EXPECT_EQ(dao->getRecentReadCount(true), 3);
  auto recent = dao->selectRecentReadList(2, true);
  ASSERT_TRUE(recent);
  ASSERT_EQ(recent->size(), 2u);
  EXPECT_EQ((*recent)[0]->getId(), rows[2]->getId());
  EXPECT_EQ((*recent)[1]->getId(), rows[1]->getId());
  EXPECT_EQ((*recent)[0]->getReadProgress(), u"12.5");
}

TEST_F(DownloadQueries, SeriesNumbersMoveAndRowsAreDeleted) {
  auto a = inserted(u"B00000001");
  auto b = inserted(u"B00000002");
  auto c = inserted(u"B00000003");
  ASSERT_TRUE(dao->updateSeriesNum(a->getId(), u"S00000001"));
  ASSERT_TRUE(dao->updateSeriesNum(b->getId(), u"S00000001"));
  // The third row has no series number. Refusing an empty old number keeps such rows from being
  // moved into a series by mistake.
  EXPECT_FALSE(dao->replaceSeriesNum(u"", u"S00000009"));
  ASSERT_TRUE(dao->replaceSeriesNum(u"S00000001", u"S00000002"));
  Inspect file(path);
  EXPECT_EQ(file.number(u"select count(*) from download where series_num = 'S00000002'"), 2);
  EXPECT_EQ(file.number(u"select count(*) from download where series_num is null"), 1);

  // The first and third rows go in one call, so the second shows that only the listed ids are
  // deleted.
  const std::vector<int32_t> ids = {a->getId(), c->getId()};
  ASSERT_TRUE(dao->deleteDownloadList(ids));
  EXPECT_FALSE(dao->selectDownload(a->getId()));
  EXPECT_TRUE(dao->selectDownload(b->getId()));
  ASSERT_TRUE(dao->deleteDownload(b->getId()));
  EXPECT_EQ(file.number(u"select count(*) from download"), 0);
}

// Follows two books through update, search, shelf moves and deletion. One starts on shelf 3 and
// the other has no shelf set, so the move to shelf 5 has to take both wherever they were.
TEST_F(DownloadQueries, BookRowsJoinTheirDownloadRows) {
  auto row = inserted(u"B00000001");
  auto other = inserted(u"B00000002");
  auto book = BookDTO::create();
  book->setDownloadId(row->getId());
  book->setBookshelfId(3);
  book->addBookType(BookDTO::kBought);
  book->setTitle(u"제목");
  ASSERT_TRUE(dao->insertBook(book.get()));
  auto second = BookDTO::create();
  second->setDownloadId(other->getId());
  second->setTitle(u"둘째");
  ASSERT_TRUE(dao->insertBook(second.get()));

  book->setTitle(u"새 제목");
  ASSERT_TRUE(dao->updateBook(book.get()));
  auto read = dao->selectBookById(book->getBookId());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->getTitle(), u"새 제목");
  // The book number was never set on the book record; it comes from the download row the book
  // points to.
  EXPECT_EQ(read->getBookNum(), u"B00000001");
  EXPECT_EQ(read->getDownloadId(), row->getId());
  EXPECT_EQ(dao->selectBookByDownloadId(other->getId())->getTitle(), u"둘째");
  // An empty search text matches every book.
  EXPECT_EQ(dao->getSearchCount(u""), 2);

  const std::vector<int32_t> ids = {row->getId(), other->getId()};
  ASSERT_TRUE(dao->moveBooksToBookshelf(5, ids));
  EXPECT_EQ(dao->getBookCount(5, true), 2);
  // Renumbers the shelf for all its books at once, so the two moved to 5 are now counted under 6.
  ASSERT_TRUE(dao->replaceBookshelfId(5, 6));
  EXPECT_EQ(dao->getBookCount(6, true), 2);
  ASSERT_TRUE(dao->deleteBookByDownloadIdList(ids));
  EXPECT_EQ(dao->getAllBookCount(), 0);
}

TEST_F(DownloadQueries, OrderTextComesFromTheSortTableAlone) {
  for (auto number : {u"B00000001", u"B00000002"}) {
    auto book = BookDTO::create();
    book->setDownloadId(inserted(number)->getId());
    // The title A goes to the row inserted second, so finding it first shows an order by title and
    // not by insertion.
    book->setTitle(number == std::u16string_view(u"B00000001") ? u"b" : u"A");
    ASSERT_TRUE(dao->insertBook(book.get()));
  }
  // An option carries its row's index; its own texts are never pasted.
  const SortOption forged(u"title; drop table book --", u"제목순", 3);
  // Index 3 alone decides the order. If the option's own text were pasted, its second statement
  // would drop table book, and the count at the end would not be 2.
  auto books = dao->selectAllBookList(forged, sortDirectionTable()[0], 0, 0);
  ASSERT_TRUE(books);
  EXPECT_EQ(books->front()->getTitle(), u"A");
  const SortOption unknown(u"title", u"?", 99);  // an unknown row orders as the download order
  EXPECT_TRUE(dao->selectAllBookList(unknown, sortDirectionTable()[1], 0, 0));
  EXPECT_EQ(dao->getAllBookCount(), 2);
}

// A count of 0 is stored differently in the two tables, as NULL for a series and as 0 for a
// serial, yet the series entry reads back as 0.
TEST_F(DownloadQueries, SeriesAndSerialEntriesKeepTheirCounts) {
  auto seriesRow = inserted(u"B00000001");
  auto serialRow = inserted(u"B00000002");
  ASSERT_TRUE(dao->updateSeriesNum(seriesRow->getId(), u"S00000001"));
  ASSERT_TRUE(dao->updateSerialNum(serialRow->getId(), u"SE0000001"));

  auto volume = SeriesDTO::create();
  volume->setDownloadId(seriesRow->getId());
  volume->setSeriesCount(0);
  ASSERT_TRUE(dao->insertSeries(volume.get()));
  auto episode = SerialDTO::create();
  episode->setDownloadId(serialRow->getId());
  episode->setSerialCount(0);
  ASSERT_TRUE(dao->insertSerial(episode.get()));
  Inspect file(path);
  EXPECT_EQ(file.number(u"select count(*) from series where series_count is null"), 1);
  EXPECT_EQ(file.number(u"select count(*) from serial where serialcount = 0"), 1);

  auto readVolume = dao->selectSeriesByDownloadId(seriesRow->getId());
  ASSERT_TRUE(readVolume);
  EXPECT_EQ(readVolume->getSeriesCount(), 0);
  EXPECT_EQ(readVolume->getSeriesId(), volume->getSeriesId());
  // This download has no book row, and the entry is found all the same, with 0 for its shelf.
  EXPECT_EQ(readVolume->getBookshelfId(), 0);
  EXPECT_EQ(readVolume->getFileCount(), 0);
  EXPECT_TRUE(readVolume->getReaderType().empty());
  // Matched on the book number, not on the series number.
  EXPECT_TRUE(dao->selectSeriesByFile(u"B00000001", u"001", u"A"));
  EXPECT_FALSE(dao->selectSeriesByFile(u"S00000001", u"001", u"A"));
  // Goes from one book's number to the size of its series, which here has a single entry.
  EXPECT_EQ(dao->getSeriesCountByBookNum(u"B00000001"), 1);

  // The join drops entries whose download row is gone.
  EXPECT_EQ(dao->getSerialCount(u"SE0000001"), 1);
  // Only the download row is deleted. The serial entry stays in its table, but the count joins the
  // two and so falls to 0.
  ASSERT_TRUE(dao->deleteDownload(serialRow->getId()));
  EXPECT_EQ(dao->getSerialCount(u"SE0000001"), 0);
}

// Four files of one book belong to both a serial and a series. The last two share split number 003
// and count 3 and differ only in file type, A and B, which tests whether a lookup by count can
// tell them apart.
TEST_F(DownloadQueries, EntriesAreFoundByTheirNumberInTheGroup) {
  DTOList<DownloadDTO> rows;
  for (auto [split, type] : {std::pair{u"001", u"A"}, {u"002", u"A"}, {u"003", u"A"}, {u"003", u"B"}}) {
    auto row = download(u"B00000001", split, type);
    row->setSerialNum(u"SE0000001");
    row->setSeriesNum(u"S00000001");
    rows.push_back(row);
  }
  ASSERT_TRUE(dao->insertDownloadList(rows));
  DTOList<SerialDTO> episodes;
  DTOList<SeriesDTO> volumes;
  for (size_t i = 0; i < rows.size(); ++i) {
    auto episode = SerialDTO::create();
    episode->setDownloadId(rows[i]->getId());
    // Gives the counts 1, 2, 3, 3, so the fourth entry repeats the third's number.
    episode->setSerialCount(int32_t(i < 3 ? i + 1 : 3));
    episodes.push_back(episode);
    auto volume = SeriesDTO::create();
    volume->setDownloadId(rows[i]->getId());
    volume->setSeriesCount(int32_t(i < 3 ? i + 1 : 3));
    volumes.push_back(volume);
  }
  ASSERT_TRUE(dao->insertSerialList(episodes));
  ASSERT_TRUE(dao->insertSeriesList(volumes));

  // Two entries have count 3; the file type picks the one of type A.
  auto third = dao->selectSerialByCount(u"SE0000001", 3, u"A");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->getSplitNum(), u"003");
  EXPECT_EQ(third->getFileType(), u"A");
  EXPECT_FALSE(dao->selectSerialByCount(u"SE0000001", 4, u"A"));
  // This lookup takes no file type, so it returns both entries with count 3.
  auto sameCount = dao->selectSeriesByCount(u"S00000001", 3);
  ASSERT_TRUE(sameCount);
  EXPECT_EQ(sameCount->size(), 2u);

  // Options are taken by their place in the table, so a change in its order changes what is tested
  // here: row 7 has to order serials by count, row 9 series by count and row 0 by purchase.
  const auto& table = sortOptionTable();
  auto descending = dao->selectSerialList(u"SE0000001", table[7], sortDirectionTable()[1]);
  ASSERT_TRUE(descending);
  EXPECT_EQ(descending->front()->getSerialCount(), 3);
  EXPECT_EQ(descending->back()->getSerialCount(), 1);
  auto ascending = dao->selectSeriesListByBookNum(u"B00000001", table[9], sortDirectionTable()[0]);
  ASSERT_TRUE(ascending);
  EXPECT_EQ(ascending->front()->getSeriesCount(), 1);
  // The purchase order names the entry row's id, which both joined tables have.
  auto byPurchase = dao->selectSeriesList(u"S00000001", table[0], sortDirectionTable()[1]);
  ASSERT_TRUE(byPurchase);
  // Entries were inserted in list order, so in descending purchase order the last one comes first.
  EXPECT_EQ(byPurchase->front()->getSeriesId(), volumes.back()->getSeriesId());

  // The ids are those of the first two download rows, so each group keeps its two entries with
  // count 3.
  const std::vector<int32_t> ids = {rows[0]->getId(), rows[1]->getId()};
  ASSERT_TRUE(dao->deleteSerialList(ids));
  ASSERT_TRUE(dao->deleteSeriesList(ids));
  EXPECT_EQ(dao->getSerialCount(u"SE0000001"), 2);
  EXPECT_EQ(dao->getSeriesCount(u"S00000001"), 2);
}

}  // namespace
