// The library merge: the store's whole library merged twice, and the group,
// serial, series, unlisted-type, moved-series and register rules on rows
// made by hand.
#include "shelf/book_shelf.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "db/library_files.h"
#include "db/sort_order.h"
#include "db/sqlite.h"
#include "shelf/library_merge.h"
#include "shelf/order_list.h"
#include "shelf/shelf_time.h"
#include "shelf/store_login.h"
#include "shelf/vantiro_shelf.h"
#include "shelf_store.h"

namespace shelf {
namespace {

// Builds a purchased row of member 1000001 with one file and the view flag set. Local file,
// download address, kind and the series and serial fields stay as create() leaves them, so a test
// that depends on one of those must set it on the returned row.
FW::RefPtr<OrderDTO> bookRow(std::u16string bookNum, std::u16string splitNum, std::u16string fileType) {
  auto row = OrderDTO::create();
  row->setUserNum(u"1000001");
  row->setBookNum(std::move(bookNum));
  row->setSplitNum(std::move(splitNum));
  row->setFileType(std::move(fileType));
  row->setTitle(u"제목");
  row->setServiceType(u"buy");
  row->setFileCount(u"1");
  row->setViewFlag(true);
  return row;
}

// Fixes the file type to "A", so a lookup of a volume merged through this helper has to pass u"A".
// The kind has to be set along with the series number, since bookRow sets neither.
FW::RefPtr<OrderDTO> seriesRow(std::u16string seriesNum, std::u16string bookNum, std::u16string splitNum) {
  auto row = bookRow(std::move(bookNum), std::move(splitNum), u"A");
  row->setSeriesNum(std::move(seriesNum));
  row->setKind(OrderDTO::kSeriesEntry);
  return row;
}

// Each call runs its own BookShelf over the library of the shelf passed in, with the real series
// lookup. A failed ASSERT returns from this helper only; the calling test goes on, already marked
// as failed.
void mergeStoreLibrary(VantiroShelf& shelf, const User& user) {
  BookShelf merge(shelf.getLibraryRef(), fetchSeriesBookList);
  ASSERT_TRUE(mergeMemberLibrary(merge, user, u"all", VantiroShelf::defaultBookshelfId));
}

TEST(LibraryMerge, MergingTheStoreLibraryTwiceChangesNothingTheSecondTime) {
  tests::ShelfStore store;
  auto shelf = VantiroShelf::create(false);
  auto user = requestLogin(u"reader", u"reader-pass");
  ASSERT_TRUE(user);
  mergeStoreLibrary(*shelf, *user);
  // The dump is compared as one string, so any difference in what it writes out fails the test,
  // even where the number of books stays the same.
  const std::string first = tests::libraryDump();
  mergeStoreLibrary(*shelf, *user);
  EXPECT_EQ(tests::libraryDump(), first);

  Shelvane& library = *shelf->getLibrary();
  // Eleven single books (one of them the unlisted "C"), two serials and three series.
  EXPECT_EQ(library.getAllBookCount(), 16);
  auto serial = library.selectBookBySerialNum(u"se0001");
  ASSERT_TRUE(serial);
  EXPECT_EQ(serial->getFileCount(), 3);
  auto series = library.selectBookBySeriesNum(u"200000001");
  ASSERT_TRUE(series);
  EXPECT_EQ(series->getTitle(), u"두 권 이야기");
  EXPECT_EQ(series->getFileCount(), 2);
  // The series count of a volume is the number the store's series list gives that volume, 2 for
  // book 100000012, and not the number of volumes; the group's file count holds that.
  auto second = library.selectSeriesByFile(u"100000012", u"02", u"A");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->getSeriesCount(), 2);
  // A rental keeps its expiry as the store wrote it.
  auto rental = library.selectBookByBookFile(u"100000004", u"01", u"9");
  ASSERT_TRUE(rental);
  EXPECT_EQ(formatLocalTime(rental->getExpireTime()), u"2026-12-31 23:59:59");
  EXPECT_EQ(rental->getBookType(), BookDTO::kRental);
  // The service type carries more than the kind, so it is masked before the comparison with 2.
  EXPECT_EQ(rental->getServiceType() & DownloadDTO::kServiceKindMask, 2);
}

// A list the store breaks off at any point merges nothing at all.
TEST(LibraryMerge, EveryFaultOfTheListsLeavesTheLibraryAsItWas) {
  // The stall fault is given 3000, far beyond this 400, so the stalled request runs into the
  // limit. The variable belongs to the whole process. Only EXPECT checks stand between here and
  // unsetenv, so a failed check cannot return early and leave the setting to later tests.
  setenv("LUMENO_HTTP_STALL_MS", "400", 1);
  // Faults on shelf.file_list leave shelf.list answering. A merge that stored the rows of one list
  // before it had the other would therefore show up as a changed dump.
  for (const char* fault : {"html_page:shelf.list", "status_500:shelf.file_list", "cut:shelf.file_list",
                            "stall:shelf.list=3000", "error_row:shelf.file_list"}) {
    SCOPED_TRACE(fault);
    tests::ShelfStore store({fault});
    auto shelf = VantiroShelf::create(false);
    // The user is made by hand with just a member number, so the test needs no log-in from a store
    // that is playing a fault.
    auto user = User::create();
    user->setMemberNum(u"1000001");
    // Taken after the shelf is created, so whatever create() writes is in both dumps and a
    // difference can come only from the merge.
    const std::string before = tests::libraryDump();
    BookShelf merge(shelf->getLibraryRef(), fetchSeriesBookList);
    EXPECT_FALSE(mergeMemberLibrary(merge, *user, u"all", VantiroShelf::defaultBookshelfId));
    EXPECT_EQ(tests::libraryDump(), before);
  }
  unsetenv("LUMENO_HTTP_STALL_MS");
}

TEST(LibraryMerge, AWriteThatFailsHalfWayLeavesTheLibraryAsItWas) {
  lumeno::testing::TemporaryHome home;
  auto library = Shelvane::create();
  BookShelf merge(library);
  // This book is stored before the trigger exists. It gives the library something to lose, and the
  // last row of the batch below is a second volume of it.
  merge.addBook({}, *bookRow(u"100000001", u"01", u"0"), 1);
  {
    // The library file refuses to take the second new row with an error.
    auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kDownloadFile));
    ASSERT_TRUE(file->open());
    // The smallest 64-bit integer has no positive counterpart, so SQLite's abs() ends in an
    // integer overflow error. That error aborts the insert of book 100000003, while inserts of
    // other book numbers pass.
    ASSERT_TRUE(
        file->execSQL(u"create trigger fail before insert on download when new.book_num = '100000003' begin select "
                      u"abs(-9223372036854775807 - 1); end"));
    file->close();
  }
  const std::string before = tests::libraryDump();
  // The first row can be inserted before the second one fails, so it has to be taken back. The
  // last row would turn the stored book 100000001 into a volume group; a merge that skipped the
  // failing row and went on would change that old entry too.
  const DTOList<OrderDTO> rows = {bookRow(u"100000002", u"01", u"0"), bookRow(u"100000003", u"01", u"0"),
                                  bookRow(u"100000004", u"01", u"0"), bookRow(u"100000001", u"02", u"0")};
  EXPECT_FALSE(merge.addRows({}, rows, 1));
  EXPECT_EQ(tests::libraryDump(), before);
  EXPECT_EQ(library->getAllBookCount(), 1);
}

TEST(LibraryMerge, RemergingARowReturnsTheSameEntry) {
  lumeno::testing::TemporaryHome home;
  auto library = Shelvane::create();
  BookShelf merge(library);
  auto row = bookRow(u"100000001", u"01", u"0");
  auto first = merge.addBook({}, *row, 1);
  auto again = merge.addBook({}, *row, 1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(again.size(), 1u);
  // The same id shows that the second merge found the stored entry instead of replacing it with a
  // new one.
  EXPECT_EQ(first[0]->getId(), again[0]->getId());
  EXPECT_TRUE(again[0]->isViewFlag());
  EXPECT_EQ(library->getAllBookCount(), 1);
}

TEST(LibraryMerge, ASecondVolumeOfABookNumberMakesAVolumeGroup) {
  lumeno::testing::TemporaryHome home;
  auto library = Shelvane::create();
  BookShelf merge(library);
  auto firstRow = bookRow(u"100000001", u"01", u"0");
  // The path and file time make the first volume a downloaded one, so the test can follow where
  // its file goes when the group is made.
  firstRow->setLocalFile(u"/books/10000000101.qzb");
  firstRow->setFileTime(1000);
  merge.addBook({}, *firstRow, 1);
  // The id is taken while the book is still a single entry, because the same download row is
  // expected to become the head of the group.
  const int32_t headId = library->selectDownloadByBookNum(u"100000001", u"01", u"0")->getId();

  auto fetched = merge.addBook({}, *bookRow(u"100000001", u"02", u"0"), 1);
  ASSERT_EQ(fetched.size(), 2u);  // the former file's entry and the new one
  auto group = library->selectBookByBookNum(u"100000001");
  ASSERT_TRUE(group);
  // The book entry keeps pointing at the row it had before. That row changes from a file into the
  // group's head: its class becomes kVolumeGroup, its file count 2, and its file name is emptied
  // because the file now belongs to a volume.
  EXPECT_EQ(group->getDownloadId(), headId);
  EXPECT_EQ(group->getItemClass(), DownloadDTO::kVolumeGroup);
  EXPECT_EQ(group->getFileCount(), 2);
  auto head = library->selectDownload(headId);
  EXPECT_TRUE(head->getFileName().empty());

  // Volume 01 gets a new row of its own that takes over the path from the head, so the downloaded
  // file stays reachable. The volumes are numbered 1 and 2 after their split numbers "01" and
  // "02".
  auto former = library->selectSeriesByFile(u"100000001", u"01", u"0");
  ASSERT_TRUE(former);
  EXPECT_NE(former->getDownloadId(), headId);
  EXPECT_EQ(former->getFileName(), u"/books/10000000101.qzb");
  EXPECT_EQ(former->getSeriesCount(), 1);
  auto added = library->selectSeriesByFile(u"100000001", u"02", u"0");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->getSeriesCount(), 2);
  EXPECT_EQ(added->getItemClass(), DownloadDTO::kVolumeGroup);
}

TEST(LibraryMerge, ASerialRowWithoutVolumeMakesOnlyTheGroup) {
  lumeno::testing::TemporaryHome home;
  auto library = Shelvane::create();
  BookShelf merge(library);
  auto row = bookRow(u"", u"", u"0");
  row->setSerialNum(u"se1234");
  row->setKind(OrderDTO::kSerialEntry);
  // Without a split number there is no episode to store, so addSerial returns null; the group is
  // made all the same and counts as the library's one book.
  EXPECT_FALSE(merge.addSerial({}, *row, 1));
  auto group = library->selectBookBySerialNum(u"se1234");
  ASSERT_TRUE(group);
  EXPECT_EQ(group->getItemClass(), DownloadDTO::kSerialGroup);
  EXPECT_EQ(library->getAllBookCount(), 1);

  // The same row, now with a split number, adds an episode under the existing group. The group's
  // file count of 1 shows that the first call left no episode behind.
  row->setSplitNum(u"001");
  row->setSerialCount(u"1");
  auto entry = merge.addSerial({}, *row, 1);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->getSerialCount(), 1);
  EXPECT_EQ(library->selectBookBySerialNum(u"se1234")->getFileCount(), 1);
}

TEST(LibraryMerge, ASeriesTheStoreCannotListStillGetsItsGroupAndAsksAgainLater) {
  lumeno::testing::TemporaryHome home;
  auto library = Shelvane::create();
  int asked = 0;
  bool storeAnswers = false;
  // Stands in for the store's series lookup. A null return means the store gave no list. Once it
  // answers, it lists only book 100000022 with the number 7, so a 7 on an entry can come from
  // nowhere but this list.
  BookShelf merge(library, [&](std::u16string_view seriesNum, DTOList<SeriesDTO>& books) -> FW::RefPtr<BookDTO> {
    ++asked;
    if (!storeAnswers) return {};
    auto series = BookDTO::create();
    series->setTitle(u"시리즈 이름");
    auto volume = SeriesDTO::create();
    volume->setSeriesNum(std::u16string(seriesNum));
    volume->setBookNum(u"100000022");
    volume->setSeriesCount(7);
    books.push_back(volume);
    return series;
  });
  auto entry = merge.addSeries({}, *seriesRow(u"200000009", u"100000021", u"01"), 1);
  ASSERT_TRUE(entry);
  // With no list from the store the volume's number stays 0, and the group takes its title from
  // the row instead of the series.
  EXPECT_EQ(entry->getSeriesCount(), 0);
  EXPECT_EQ(library->selectBookBySeriesNum(u"200000009")->getTitle(), u"제목");

  storeAnswers = true;
  auto listed = merge.addSeries({}, *seriesRow(u"200000009", u"100000022", u"02"), 1);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->getSeriesCount(), 7);
  // The count runs like this: the first addSeries asks and fails, which is not remembered; the
  // second asks again and is answered; this third one finds the answer kept in the merge object,
  // so the total stays at 2.
  merge.addSeries({}, *seriesRow(u"200000009", u"100000022", u"02"), 1);
  EXPECT_EQ(asked, 2);  // cached once the store answered
}

TEST(LibraryMerge, AnUnlistedFileTypeIsStoredWithItsAddressButNotFetched) {
  lumeno::testing::TemporaryHome home;
  auto library = Shelvane::create();
  BookShelf merge(library);
  auto row = bookRow(u"100000007", u"01", u"C");
  row->setDownloadUrl(u"https://store.example/photos/100000007");
  EXPECT_TRUE(merge.addBook({}, *row, 1).empty());
  auto stored = library->selectDownloadByBookNum(u"100000007", u"01", u"C");
  ASSERT_TRUE(stored);
  // The address goes into the file name field, and a download time is set by the merge itself
  // although no file arrives.
  EXPECT_EQ(stored->getFileName(), u"https://store.example/photos/100000007");
  EXPECT_GT(stored->getDownloadTime(), 0);
  // Merged again: still stored once, still not fetched.
  EXPECT_EQ(merge.addBook({}, *row, 1).size(), 1u);
  EXPECT_EQ(library->getAllBookCount(), 1);
}

TEST(LibraryMerge, ABookMovedToAnotherSeriesTakesItsFilesAlong) {
  lumeno::testing::TemporaryHome home;
  auto library = Shelvane::create();
  BookShelf merge(library);
  merge.addSeries({}, *seriesRow(u"200000001", u"100000011", u"01"), 1);
  auto moved = seriesRow(u"200000005", u"100000011", u"01");
  // The former series number is what tells the merge that this is a move; the book, split number
  // and file type are those already stored.
  moved->setBeforeSeriesNum(u"200000001");
  merge.addSeries({}, *moved, 1);
  EXPECT_EQ(library->selectDownloadByBookNum(u"100000011", u"01", u"A")->getSeriesNum(), u"200000005");
  // Same length and same number: not moved, nothing renamed.
  EXPECT_FALSE(OrderDTO::seriesMoved(u"200000005", u"200000005"));
  EXPECT_TRUE(OrderDTO::seriesMoved(u"200000001", u"200000005"));
  // An empty former number means the book was in no series before, which does not count as a move.
  EXPECT_FALSE(OrderDTO::seriesMoved(u"", u"200000005"));
}

TEST(LibraryMerge, RegisteringADownloadTwiceStoresItOnce) {
  lumeno::testing::TemporaryHome home;
  auto library = Shelvane::create();
  BookShelf merge(library);
  auto record = BookDTO::create();
  record->setBookNum(u"100000031");
  record->setSplitNum(u"01");
  record->setFileType(u"A");
  record->setServiceType(1);
  record->setTitle(u"받은 책");
  record->setFileName(u"/books/10000003101.bpub");
  record->setDownloadTime(5000);
  merge.registerBook(u"1000001", *record, 1);
  const std::string once = tests::libraryDump();
  merge.registerBook(u"1000001", *record, 1);
  EXPECT_EQ(tests::libraryDump(), once);
  auto stored = library->selectBookByBookFile(u"100000031", u"01", u"A");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->getTitle(), u"받은 책");
  EXPECT_EQ(stored->getFileName(), u"/books/10000003101.bpub");

  // Nothing of this serial was merged before, so registerSerial has to make the group as well as
  // the episode. The second call must find both, or the file count would be 2.
  auto episode = SerialDTO::create();
  episode->setSerialNum(u"se0002");
  episode->setSplitNum(u"004");
  episode->setFileType(u"0");
  episode->setServiceType(1);
  episode->setSerialCount(4);
  merge.registerSerial(u"1000001", *episode, 1);
  merge.registerSerial(u"1000001", *episode, 1);
  EXPECT_EQ(library->selectBookBySerialNum(u"se0002")->getFileCount(), 1);
  EXPECT_EQ(library->selectSerialByFile(u"se0002", u"004", u"0")->getSerialCount(), 4);
}

// The purchase list's merge lists a bought book and a series volume before
// their files are downloaded; a download registered afterwards (the
// reader's) fills in those rows, adding none beside them.
TEST(LibraryMerge, ADownloadOfAListedFileFillsInItsRow) {
  lumeno::testing::TemporaryHome home;
  auto library = Shelvane::create();
  BookShelf merge(library);
  merge.addBook({}, *bookRow(u"100000031", u"01", u"A"), 1);
  merge.addSeries({}, *seriesRow(u"200000001", u"100000011", u"01"), 1);
  // Counted after both merges, so the comparison further down covers what the two registrations
  // add.
  const int32_t books = library->getAllBookCount();
  // The merged row has no file name yet, which shows that the path found later comes from the
  // registration.
  ASSERT_TRUE(library->selectDownloadByBookNum(u"100000031", u"01", u"A")->getFileName().empty());

  auto book = BookDTO::create();
  book->setBookNum(u"100000031");
  book->setSplitNum(u"01");
  book->setFileType(u"A");
  book->setServiceType(1);
  book->setFileName(u"/books/10000003101.bpub");
  book->setDownloadTime(5000);
  EXPECT_TRUE(merge.registerBook(u"1000001", *book, 1));
  auto volume = SeriesDTO::create();
  volume->setSeriesNum(u"200000001");
  volume->setBookNum(u"100000011");
  volume->setSplitNum(u"01");
  volume->setFileType(u"A");
  volume->setServiceType(1);
  volume->setFileName(u"/books/10000001101.bpub");
  volume->setDownloadTime(5000);
  EXPECT_TRUE(merge.registerSeries(u"1000001", u"", *volume, 1));

  EXPECT_EQ(library->getAllBookCount(), books);
  for (const auto& [number, file] :
       {std::pair{u"100000031", u"/books/10000003101.bpub"}, std::pair{u"100000011", u"/books/10000001101.bpub"}}) {
    auto row = library->selectDownloadByBookNum(number, u"01", u"A");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->getFileName(), file);
    EXPECT_EQ(row->getDownloadTime(), 5000);
  }
  // The lookup by series file must give the same path as the download row, so the series volume is
  // filled in whichever way it is read.
  EXPECT_EQ(library->selectSeriesByFile(u"100000011", u"01", u"A")->getFileName(), u"/books/10000001101.bpub");
}

}  // namespace
}  // namespace shelf
