// The library facade over a small library in a temporary HOME: single
// books, a serial whose episodes have files in the book folder, series of
// one and of two volumes, adult and other books.  Lists (pages, filters,
// the adult switch, every sort row, search), the recently read list, shelf
// names, free books and deletions with their files; the notes pointed at
// their books while another program holds the notes file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "db/sqlite.h"
#include "db/vantiro_registry.h"
#include "db_testing/busy_sleeps.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/backslash_twins.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;
using lumeno::fromNativePath;

// One item of the library: its download row and, unless it is an entry, its book row.
struct Item {
  // Callers fill these fields with designated initializers, which C++ requires in declaration
  // order, so moving a field here stops those calls from compiling.
  std::u16string bookNum;
  std::u16string title;
  std::u16string author = u"저자";
  std::u16string publisher = u"출판사";
  int32_t bookType = BookDTO::kBought;
  // The class decides more than the service type: bookFile names a file after the serial number
  // only when this is kSerialGroup.
  int32_t itemClass = DownloadDTO::kSingleItem;
  std::u16string fileType = u"A";
  std::u16string adult = u"N";
  // Items that leave this at 0 tie when sorted by download time, and the sort test then expects
  // them in title order.
  int64_t downloadTime = 0;
  std::u16string seriesNum = {};
  std::u16string serialNum = {};
  // Part of the file name: number B00000001 with split 001 and type A gives B00000001001.bpub.
  std::u16string splitNum = u"001";
  // Set to false for the heads of serials and series: their download row then gets no file name
  // and nothing is written to the book folder.
  bool withFile = true;
};

// googletest builds a new fixture object for each test, so the home, the library and its single
// shelf are not shared between tests. Tests that need books call fill() or addBook() themselves,
// because SetUp leaves the shelf empty.
class Library : public ::testing::Test {
 protected:
  // The book folder is made and registered before the library opens. A failed ASSERT here ends
  // SetUp and keeps the test body from running without a shelf.
  void SetUp() override {
    fs::create_directories(bookFolder);
    VantiroRegistry::create()->setBookFolder(fromNativePath(bookFolder));
    shelvane = Shelvane::create();
    auto shelf = BookshelfDTO::create();
    shelf->setName(u"기본 책장");
    ASSERT_TRUE(shelvane->insertBookshelf(shelf.get()));
    // insertBookshelf writes the new row's id into the object it was given. The add helpers and
    // list() use it as their shelf from here on.
    shelfId = shelf->getId();
  }

  // The file an item's row names, written with a companion beside it.
  std::u16string bookFile(const Item& item) {
    // Episodes share their head's book number, so their files are told apart by serial and split
    // number: the second one becomes SE0000001002.bpub. Other items, series volumes included, use
    // their own book number.
    const std::u16string prefix =
        item.serialNum.empty() || item.itemClass != DownloadDTO::kSerialGroup ? item.bookNum : item.serialNum;
    const fs::path file =
        bookFolder / lumeno::toNativePath(prefix + item.splitNum + Shelvane::getFileExtension(item.fileType));
    lumeno::testing::writeFile(file, "book");
    // The companion has the same stem and ends in .jpg, so the deletion tests can check that it
    // goes together with the book file. The extension is replaced on a copy, which leaves the path
    // to return as it was.
    lumeno::testing::writeFile(fs::path(file).replace_extension(".jpg"), "cover");
    return fromNativePath(file);
  }

  // Inserts the download row that a book, episode or volume row then points to by id. It uses
  // EXPECT because googletest's ASSERT macros cannot stand in a function that returns a value.
  FW::RefPtr<DownloadDTO> addDownload(const Item& item) {
    auto row = DownloadDTO::create();
    // The service type is a set of bits joined in one number. The item class is one part, and the
    // free book test reads another part back through kServiceKindMask.
    row->setServiceType(DownloadDTO::kPackageFormat | item.itemClass | 1);
    row->setBookNum(item.bookNum);
    row->setSeriesNum(item.seriesNum);
    row->setSerialNum(item.serialNum);
    row->setSplitNum(item.splitNum);
    row->setFileType(item.fileType);
    row->setAdult(item.adult);
    row->setDownloadTime(item.downloadTime);
    // The file is written before its row is inserted, so a row with a file name has its file on
    // disk from the start.
    if (item.withFile) row->setFileName(bookFile(item));
    EXPECT_TRUE(shelvane->insertDownload(row.get()));
    return row;
  }

  // A template because book, episode and volume records take the same shelf, title and order
  // setters. The download id must come from a row already inserted.
  template <class Record>
  void describe(Record& record, const Item& item, int32_t downloadId) {
    record.setDownloadId(downloadId);
    record.setBookshelfId(shelfId);
    record.addBookType(item.bookType);
    record.setTitle(item.title);
    record.setAuthor(item.author);
    record.setPublisher(item.publisher);
    // Adding the id gives rows with different download ids different order times: id 3 gives
    // 1600000003.
    record.setOrderTime(1600000000 + downloadId);
  }

  // Inserts the download row first, since the book row carries its id. The result is read back
  // from the library instead of returning the object just built, which was never given the file
  // name, service type or download time.
  FW::RefPtr<BookDTO> addBook(const Item& item) {
    auto row = addDownload(item);
    auto book = BookDTO::create();
    describe(*book, item, row->getId());
    EXPECT_TRUE(shelvane->insertBook(book.get()));
    return shelvane->selectBookByBookNum(item.bookNum);
  }

  // Works as addBook does but finds the episode by serial number, split number and file type,
  // because the book number is the same for the whole serial.
  FW::RefPtr<SerialDTO> addEpisode(const Item& item, int32_t count) {
    auto row = addDownload(item);
    auto episode = SerialDTO::create();
    describe(*episode, item, row->getId());
    episode->setSerialCount(count);
    EXPECT_TRUE(shelvane->insertSerial(episode.get()));
    return shelvane->selectSerialByFile(item.serialNum, item.splitNum, item.fileType);
  }

  // Volumes have book numbers of their own, so the row is read back by book number, split and
  // type. The series number only ties it to its head.
  FW::RefPtr<SeriesDTO> addVolume(const Item& item, int32_t count) {
    auto row = addDownload(item);
    auto volume = SeriesDTO::create();
    describe(*volume, item, row->getId());
    volume->setSeriesCount(count);
    EXPECT_TRUE(shelvane->insertSeries(volume.get()));
    return shelvane->selectSeriesByFile(item.bookNum, item.splitNum, item.fileType);
  }

  // Six single books, a serial head with three episodes, a series of one
  // volume and a series of two.
  void fill() {
    // The values are picked for the tests below: distinct download times from 100 to 600, one
    // adult book, one with two book types, and a quote, a percent sign and an underscore in titles
    // for the search.
    single = {
        addBook({.bookNum = u"B00000001",
                 .title = u"가나다",
                 .author = u"김작가",
                 .publisher = u"한빛",
                 .downloadTime = 500}),
        addBook({.bookNum = u"B00000002",
                 .title = u"It's mine",
                 .author = u"O'Brien",
                 .publisher = u"Penguin",
                 .bookType = BookDTO::kTenYears,
                 .fileType = u"B",
                 .downloadTime = 100}),
        addBook({.bookNum = u"B00000003",
                 .title = u"100% 사랑",
                 .author = u"박작가",
                 .publisher = u"민음",
                 .bookType = BookDTO::kRental,
                 .fileType = u"9",
                 .downloadTime = 300}),
        addBook({.bookNum = u"B00000004",
                 .title = u"under_score",
                 .author = u"lee",
                 .publisher = u"Zeta",
                 .bookType = BookDTO::kBought | BookDTO::kRental,
                 .fileType = u"0",
                 .downloadTime = 200}),
        addBook({.bookNum = u"B00000005",
                 .title = u"성인 소설",
                 .author = u"최작가",
                 .publisher = u"가람",
                 .adult = u"Y",
                 .downloadTime = 400}),
        addBook({.bookNum = u"B00000006",
                 .title = u"apple",
                 .author = u"Adams",
                 .publisher = u"apress",
                 .bookType = BookDTO::kFreeBook,
                 .fileType = u"6",
                 .downloadTime = 600}),
    };
    // The head stands for the serial in the shelf's list and has no file of its own. It shares
    // book number B00000020 with its episodes, which are rows of another kind.
    serialHead = addBook({.bookNum = u"B00000020",
                          .title = u"연재 소설",
                          .bookType = BookDTO::kWebNovelSerial,
                          .itemClass = DownloadDTO::kSerialGroup,
                          .serialNum = u"SE0000001",
                          .withFile = false});
    // The split numbers come out as 001, 002 and 003, so the files are SE0000001001.bpub to
    // SE0000001003.bpub.
    for (int i = 1; i <= 3; ++i) {
      episodes.push_back(addEpisode({.bookNum = u"B00000020",
                                     .title = u"연재 " + lumeno::u16format(u"%d화", i),
                                     .itemClass = DownloadDTO::kSerialGroup,
                                     .serialNum = u"SE0000001",
                                     .splitNum = lumeno::u16format(u"%03d", i)},
                                    i));
    }
    // This recounts the episodes into the head's row, so it has to follow the loop; run before it,
    // there would be no episodes to count. Tests below start from the count of 3.
    shelvane->updateFileCount(serialHead->getBookId());
    oneVolumeHead = addBook({.bookNum = u"B00000030",
                             .title = u"단권 시리즈",
                             .itemClass = DownloadDTO::kSeriesGroup,
                             .seriesNum = u"S00000001",
                             .withFile = false});
    // The volume's title and its download time of 700 differ from the head's, so a test can tell
    // which of the two records a list entry was filled from.
    oneVolume = addVolume({.bookNum = u"B00000031",
                           .title = u"단권 시리즈 1권",
                           .itemClass = DownloadDTO::kSeriesGroup,
                           .downloadTime = 700,
                           .seriesNum = u"S00000001"},
                          1);
    // With two volumes the entry keeps the head's own title, in contrast to the series above.
    twoVolumeHead = addBook({.bookNum = u"B00000040",
                             .title = u"두권 시리즈",
                             .itemClass = DownloadDTO::kSeriesGroup,
                             .seriesNum = u"S00000002",
                             .withFile = false});
    // The volumes get book numbers B00000041 and B00000042, next to the head's B00000040.
    for (int i = 1; i <= 2; ++i) {
      addVolume({.bookNum = u"B0000004" + lumeno::u16format(u"%d", i),
                 .title = u"두권 시리즈 권",
                 .itemClass = DownloadDTO::kSeriesGroup,
                 .seriesNum = u"S00000002"},
                i);
    }
  }

  // A null list gives an empty vector, so a filter that finds nothing can be compared with an
  // empty set without a check at the call.
  std::vector<std::u16string> bookNums(const DTOListPtr<BookDTO>& books) {
    std::vector<std::u16string> numbers;
    if (books)
      for (const auto& book : *books) numbers.push_back(book->getBookNum());
    return numbers;
  }

  // The defaults ask for download time order, ascending, with a limit well above the nine entries
  // that fill() makes. The sort arguments are positions in the library's own option tables, so
  // reordering those tables changes what these tests ask for.
  DTOListPtr<BookDTO> list(int32_t filter, bool adult, int32_t sortIndex = 1, int32_t direction = 0, int32_t offset = 0,
                           int32_t limit = 100) {
    return shelvane->selectBookList(shelfId, filter, adult, sortOptionTable()[size_t(sortIndex)],
                                    sortDirectionTable()[size_t(direction)], offset, limit);
  }

  // Declared first because bookFolder below is built from its path. Members are destroyed in
  // reverse order, so the home also outlives the open library.
  lumeno::testing::TemporaryHome home;
  // A space and Hangul in the name make the file paths in these tests depend on a correct
  // conversion between native and UTF-16 text.
  fs::path bookFolder = home.path() / "책 폴더";
  FW::RefPtr<Shelvane> shelvane;
  int32_t shelfId = 0;
  // Holds the single books in the order of their numbers: index 0 is B00000001, index 4 is the
  // adult book B00000005.
  DTOList<BookDTO> single;
  FW::RefPtr<BookDTO> serialHead, oneVolumeHead, twoVolumeHead;
  DTOList<SerialDTO> episodes;
  FW::RefPtr<SeriesDTO> oneVolume;
};

TEST_F(Library, FirstRunMakesTheFolderAndTheFilesAndASecondRunReusesThem) {
  const fs::path folder = library_files::libraryFolder();
  EXPECT_EQ(folder.filename(), "VantiroShelf");
  EXPECT_EQ(folder.parent_path().filename(), "Vantiro");
  for (auto name : {"bookshelf.db", "download.db", "readinfo.db"}) EXPECT_TRUE(fs::exists(folder / name)) << name;
  // The first library is still open here. A count of 1 shows that the second one reads the shelf
  // SetUp added instead of starting with new files.
  auto again = Shelvane::create();
  EXPECT_EQ(again->getBookshelfCount(), 1);
}

TEST_F(Library, FileExtensionsByType) {
  // Letters match in either case. An unknown letter, an empty type and a type of two characters
  // each give an empty extension, even when both characters are known ones.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"a", u".bpub"}, {u"A", u".bpub"}, {u"0", u".qzb"}, {u"D", u".baud"}, {u"c", u".zip"}, {u"B", u".bpdf"},
      {u"1", u".bbi"},  {u"9", u".kpub"}, {u"6", u".epb"}, {u"Z", u""},      {u"", u""},      {u"AA", u""},
  };
  for (auto [type, extension] : cases) EXPECT_EQ(Shelvane::getFileExtension(type), extension);
}

TEST_F(Library, ShelfNamesStayUniqueAndAShelfKeepsItsOwnName) {
  auto twin = BookshelfDTO::create();
  twin->setName(u"기본 책장");
  EXPECT_FALSE(shelvane->insertBookshelf(twin.get()));
  // A refused insert reports the shelf that already holds the name by writing its id into the
  // rejected object.
  EXPECT_EQ(twin->getId(), shelfId);
  EXPECT_EQ(shelvane->getBookshelfCount(), 1);

  // The name is unchanged here, so the uniqueness check has to leave out the row being updated, or
  // no shelf could change its sort value alone.
  auto own = shelvane->selectBookshelfById(shelfId);
  own->setSort(5);
  EXPECT_TRUE(shelvane->updateBookshelf(own.get()));
  EXPECT_EQ(shelvane->selectBookshelfById(shelfId)->getSort(), 5);

  auto other = BookshelfDTO::create();
  other->setName(u"둘째 책장");
  ASSERT_TRUE(shelvane->insertBookshelf(other.get()));
  // Kept apart because the refused rename below overwrites the object's id with that of the shelf
  // owning the name. Afterwards this is the only way back to the second shelf's row.
  const int32_t otherId = other->getId();
  other->setName(u"기본 책장");
  EXPECT_FALSE(shelvane->updateBookshelf(other.get()));
  EXPECT_EQ(other->getId(), shelfId);
  EXPECT_EQ(shelvane->selectBookshelfById(otherId)->getName(), u"둘째 책장");
}

TEST_F(Library, PagesFollowTheOrder) {
  fill();
  const auto all = bookNums(list(0, true));
  // Six single books and three heads. Episodes and volumes are reached through their heads and are
  // not list entries.
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(bookNums(list(0, true, 1, 0, 0, 0)).size(), 9u);  // limit 0 means 10
  // Offset 3 with limit 3 must give exactly entries 3, 4 and 5 of the full list, which needs the
  // same order from one query to the next.
  EXPECT_EQ(bookNums(list(0, true, 1, 0, 3, 3)), std::vector<std::u16string>(all.begin() + 3, all.begin() + 6));
  EXPECT_EQ(bookNums(list(0, true, 1, 0, 8, 3)), std::vector<std::u16string>(all.begin() + 8, all.end()));
  // An offset equal to the number of entries gives a null list, not an empty one, so callers must
  // test the pointer before using it.
  EXPECT_FALSE(list(0, true, 1, 0, 9, 3));
}

TEST_F(Library, FilterCodesAndTheAdultSwitch) {
  fill();
  using Set = std::set<std::u16string>;
  // B00000004 is both bought and rented, so it appears under filters 1 and 3. The series heads
  // count as bought because Item's default type is kBought. Filter 5 lists all nine, and filter 6
  // none.
  const std::pair<int32_t, Set> cases[] = {
      {1, {u"B00000001", u"B00000004", u"B00000005", u"B00000030", u"B00000040"}},
      {2, {u"B00000002"}},
      {3, {u"B00000003", u"B00000004"}},
      {4, {u"B00000020"}},  // the free book (type 6) is under no filter
      {5, Set{u"B00000001", u"B00000002", u"B00000003", u"B00000004", u"B00000005", u"B00000006", u"B00000020",
              u"B00000030", u"B00000040"}},
      {6, {}},
  };
  for (const auto& [filter, expected] : cases) {
    const auto found = bookNums(list(filter, true));
    EXPECT_EQ(Set(found.begin(), found.end()), expected) << "filter " << filter;
  }
  // The counts come from separate calls and must agree with the lists: nine entries, or eight once
  // the adult book B00000005 is left out.
  EXPECT_EQ(shelvane->getBookCount(shelfId, true), 9);
  EXPECT_EQ(shelvane->getBookCount(shelfId, false), 8);
  const auto grown = bookNums(list(0, false));
  EXPECT_EQ(grown.size(), 8u);
  EXPECT_EQ(std::count(grown.begin(), grown.end(), u"B00000005"), 0);
}

TEST_F(Library, EverySortRowOrdersTheShelf) {
  fill();
  // Each book-list row with the key it orders by; rows 8 and 14 rank by
  // expiry only the service kinds they name, which none of these books has.
  using Key = std::function<std::u16string(const BookDTO&)>;
  // Padding to ten digits makes text comparison agree with number order: 50 becomes 0000000050 and
  // sorts before 0000000700. This holds for values that fit 32 bits and are not negative.
  auto number = [](int64_t value) { return lumeno::u16format(u"%010d", int32_t(value)); };
  auto lower = [](const std::u16string& text) { return lumeno::asciiLowered(text); };
  // Models the sort rows that move some file types behind others. With ABC to EFG, type B is found
  // at position 1 and becomes F, while type 9 is not found and stays. An empty type looks for a
  // null character, finds none and is returned unchanged.
  auto renamed = [](std::u16string type, std::u16string_view from, std::u16string_view to) {
    const size_t at = from.find(type.empty() ? u'\0' : type[0]);
    return at == std::u16string_view::npos ? type : std::u16string(1, to[at]);
  };
  const std::pair<int32_t, Key> rows[] = {
      {0, [&](const BookDTO& b) { return number(b.getBookId()); }},
      {1, [&](const BookDTO& b) { return number(b.getDownloadTime()); }},
      {2, [&](const BookDTO& b) { return number(b.getLastReadTime()); }},
      {3, [&](const BookDTO& b) { return lower(b.getTitle()); }},
      {4, [&](const BookDTO& b) { return lower(b.getAuthor()); }},
      {5, [&](const BookDTO& b) { return lower(b.getPublisher()); }},
      {8, [](const BookDTO&) { return std::u16string(); }},
      {11, [](const BookDTO& b) { return b.getFileType(); }},
      {12, [&](const BookDTO& b) { return renamed(b.getFileType(), u"A", u"E"); }},
      {13, [&](const BookDTO& b) { return renamed(b.getFileType(), u"ABC", u"EFG"); }},
      {14, [](const BookDTO&) { return std::u16string(); }},
  };
  // Gives one book a read time, so row 2 has two different keys to put in order and not only ties.
  single[0]->setLastReadTime(50);
  shelvane->updateLastRead(single[0].get());
  for (const auto& [row, key] : rows) {
    for (int32_t direction : {0, 1}) {
      auto books = list(0, true, row, direction);
      ASSERT_TRUE(books) << "row " << row;
      ASSERT_EQ(books->size(), 9u) << "row " << row;
      // Keys as the database saw them (a one-volume series is shown as its
      // volume afterwards), so read the rows straight from the DAO order.
      for (size_t i = 1; i < books->size(); ++i) {
        const BookDTO& before = *(*books)[i - 1];
        const BookDTO& after = *(*books)[i];
        // This entry displays its volume's values, such as download time 700, but was sorted by
        // the head's. Pairs that include it cannot be judged from what the list shows.
        if (before.getSeriesNum() == u"S00000001" || after.getSeriesNum() == u"S00000001") continue;
        const auto a = key(before), b = key(after);
        // Equal keys fall back to the title, and that order stays ascending even when the
        // direction is 1.
        if (a == b) {
          EXPECT_LE(lower(before.getTitle()), lower(after.getTitle())) << "row " << row;
        } else {
          // The keys differ here, so exactly one of a < b and b < a holds: ascending expects the
          // first, descending the second.
          EXPECT_EQ(direction == 0, a < b) << "row " << row << " at " << i;
        }
      }
    }
  }
}

TEST_F(Library, OneVolumeSeriesShowsAsItsVolume) {
  fill();
  auto books = list(0, true);
  ASSERT_TRUE(books);
  for (const auto& book : *books) {
    // Only the displayed details come from the volume. The book number and id stay the head's, so
    // the entry still leads back to the head's row.
    if (book->getBookNum() == u"B00000030") {
      EXPECT_EQ(book->getTitle(), u"단권 시리즈 1권");
      EXPECT_EQ(book->getFileName(), fromNativePath(bookFolder / "B00000031001.bpub"));
      EXPECT_EQ(book->getDownloadTime(), 700);
      EXPECT_EQ(book->getFileCount(), 1);
      EXPECT_EQ(book->getBookId(), oneVolumeHead->getBookId());
    }
    if (book->getBookNum() == u"B00000040") {
      EXPECT_EQ(book->getTitle(), u"두권 시리즈");
      // Still 0 although there are two volumes, since fill() recounts only the serial's head.
      EXPECT_EQ(book->getFileCount(), 0);
    }
  }
  EXPECT_EQ(shelvane->selectBookBySerialNum(u"SE0000001")->getFileCount(), 3);
}

TEST_F(Library, SearchFindsQuotesAndWildcardsLiterally) {
  fill();
  const auto& title = sortOptionTable()[3];
  const auto& download = sortOptionTable()[1];
  // The cases cover title, author and publisher, and ADAMS finds Adams without regard to case. A
  // percent sign or underscore taken as a pattern would match far more than the one book expected,
  // and a backslash finds nothing.
  const struct {
    std::u16string_view text;
    std::vector<std::u16string> expected;  // in title order
  } cases[] = {
      {u"It's", {u"B00000002"}},  {u"'", {u"B00000002"}},  // title and author both match: found once
      {u"%", {u"B00000003"}},     {u"100%", {u"B00000003"}}, {u"_", {u"B00000004"}}, {u"\\", {}},
      {u"ADAMS", {u"B00000006"}}, {u"민음", {u"B00000003"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shelvane->getSearchCount(c.text), int32_t(c.expected.size())) << lumeno::utf16ToUtf8(c.text);
    EXPECT_EQ(bookNums(shelvane->searchBookList(c.text, title, sortDirectionTable()[0], 0, 0)), c.expected)
        << lumeno::utf16ToUtf8(c.text);
  }
  // An empty text matches all nine list entries, the adult book among them.
  EXPECT_EQ(shelvane->getSearchCount(u""), 9);
  // The title order ignores the direction; other orders follow it.
  EXPECT_EQ(bookNums(shelvane->searchBookList(u"", title, sortDirectionTable()[0], 0, 50)),
            bookNums(shelvane->searchBookList(u"", title, sortDirectionTable()[1], 0, 50)));
  // Three authors contain this text: B00000001 at time 500, B00000003 at 300 and B00000005 at 400.
  // Descending order with a limit of 1 leaves the one at 500.
  auto newest = shelvane->searchBookList(u"작가", download, sortDirectionTable()[1], 0, 1);
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->front()->getBookNum(), u"B00000001");
}

TEST_F(Library, RecentListResolvesRowsToShelfRecordsAndSkipsGoneOnes) {
  fill();
  // The times rise in the order written, so the recent list is expected in reverse, newest first.
  // The set mixes a volume and an episode with single books to check that each comes back as its
  // own kind.
  const std::pair<DownloadDTO*, int64_t> reads[] = {
      {single[0].get(), 100}, {oneVolume.get(), 200}, {episodes[1].get(), 300}, {single[4].get(), 400},  // adult
      {single[2].get(), 500},  // its book row goes below
  };
  for (auto [record, time] : reads) {
    record->setLastReadTime(time);
    ASSERT_TRUE(shelvane->updateLastRead(record));
  }
  // Remove only the book row, as a half-finished deletion of another program would.
  {
    // A second connection to the download file removes the book row and leaves the download row
    // with its read time. The block drops this connection before the checks below.
    auto dao = DownloadDAO::create(library_files::libraryFile(library_files::kDownloadFile));
    ASSERT_TRUE(dao->deleteBookByDownloadId(single[2]->getDownloadId()));
  }
  EXPECT_EQ(shelvane->getRecentReadCount(3, true), 3);
  // The count works on download rows and still includes the one whose book is gone: it says 5
  // while the list holds 4. The call above shows that its first argument caps the result.
  EXPECT_EQ(shelvane->getRecentReadCount(10, true), 5);
  auto recent = shelvane->selectRecentReadList(10, true);
  ASSERT_TRUE(recent);
  ASSERT_EQ(recent->size(), 4u);
  EXPECT_EQ((*recent)[0]->getKind(), DownloadDTO::kBook);
  EXPECT_EQ((*recent)[0]->getBookNum(), u"B00000005");
  EXPECT_EQ((*recent)[1]->getKind(), DownloadDTO::kSerial);
  EXPECT_EQ((*recent)[1]->getSplitNum(), u"002");
  EXPECT_EQ((*recent)[2]->getKind(), DownloadDTO::kSeries);
  EXPECT_EQ((*recent)[3]->getBookNum(), u"B00000001");
  auto clean = shelvane->selectRecentReadList(10, false);
  ASSERT_TRUE(clean);
  // Of the five rows read, the adult book and the one without a book row drop out.
  EXPECT_EQ(clean->size(), 3u);
}

class Deletion : public Library {
 protected:
  // Puts a file in the book folder that no library row names, so its survival or removal depends
  // on the name matching alone.
  fs::path decoy(const std::string& name) {
    const fs::path path = bookFolder / name;
    lumeno::testing::writeFile(path, "decoy");
    return path;
  }
  bool exists(const std::u16string& path) { return fs::exists(lumeno::toNativePath(path)); }
};

TEST_F(Deletion, DeletingABookRemovesExactlyItsFilesAndRows) {
  fill();
  // Near misses of B00000001001: one digit more, another split number, a letter added, and no
  // split number. A match by prefix alone would take them too.
  const std::vector<fs::path> decoys = {decoy("B000000010011.bpub"), decoy("B00000001002.bpub"),
                                        decoy("B00000001001x.bpub"), decoy("B00000001.bpub")};
  // A folder with the matching stem must stay, since only files belong to a book. The file made
  // next has the very same name but lies outside the book folder.
  fs::create_directories(bookFolder / "B00000001001.dir");
  lumeno::testing::ScratchFolder elsewhere;
  const fs::path outside = elsewhere.path() / "B00000001001.bpub";
  lumeno::testing::writeFile(outside, "not ours");

  auto book = single[0];
  // A copy of the path, kept for the checks that follow the delete.
  const std::u16string file = book->getFileName();
  ASSERT_TRUE(exists(file));
  shelvane->deleteBook(book.get());
  EXPECT_FALSE(exists(file));
  EXPECT_FALSE(fs::exists(lumeno::toNativePath(file).replace_extension(".jpg")));
  for (const auto& path : decoys) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(bookFolder / "B00000001001.dir"));
  EXPECT_TRUE(fs::exists(outside));
  // Both rows must be gone, the book's and its download's; either one left behind would keep the
  // book half alive in some list.
  EXPECT_FALSE(shelvane->selectBookByBookNum(u"B00000001"));
  EXPECT_FALSE(shelvane->selectDownload(book->getDownloadId()));
  EXPECT_EQ(shelvane->getBookCount(shelfId, true), 8);
  EXPECT_TRUE(exists(single[1]->getFileName()));
}

// A book in a folder whose name holds "\" is deleted there; the folder the
// same text names when taken apart, and its book, stay.
TEST_F(Deletion, ABookInABackslashNamedFolderIsDeletedThereOnly) {
  const struct {
    const char* name;
    bool gone;
  } files[] = {{"b/B00000009001.bpub", true}, {"b/B00000009001.jpg", true}, {"b/B00000008001.bpub", false}};
  // Makes two trees: one where the backslash is part of a folder's name, and one where the same
  // text is split into nested folders.
  const lumeno::testing::BackslashTwins twins(bookFolder / "shelf");
  std::set<std::string> left;
  for (const auto& file : files) {
    twins.make(file.name);
    // Builds the set expected to remain: the three files of the nested tree and, in the backslash
    // folder, only B00000008001.bpub, four in all.
    left.insert(std::string("a/") + file.name);
    if (!file.gone) left.insert(std::string("a\\") + file.name);
  }
  Shelvane::deleteFilesOfBook(u"B00000009", u"001", u"", lumeno::fromNativePath(twins.whole(files[0].name)), true);
  // Comparing the whole set catches a file wrongly removed as well as one wrongly kept.
  EXPECT_EQ(twins.files(), left);
}

TEST_F(Deletion, DeletingASerialHeadRemovesEveryEpisode) {
  fill();
  // Belongs to the neighbouring serial SE0000002 and has to outlive the delete.
  const fs::path otherSerial = decoy("SE0000002001.bpub");
  shelvane->deleteBook(serialHead.get());
  for (const auto& episode : episodes) {
    EXPECT_FALSE(exists(episode->getFileName()));
    EXPECT_FALSE(shelvane->selectDownload(episode->getDownloadId()));
  }
  EXPECT_TRUE(fs::exists(otherSerial));
  // The list of a serial without episodes is null, as a page past the end of the shelf is.
  EXPECT_EQ(shelvane->selectSerialList(u"SE0000001", sortOptionTable()[6], sortDirectionTable()[0]), nullptr);
  EXPECT_FALSE(shelvane->selectBookBySerialNum(u"SE0000001"));
  EXPECT_FALSE(shelvane->selectDownload(serialHead->getDownloadId()));
  EXPECT_TRUE(exists(single[0]->getFileName()));
}

TEST_F(Deletion, DeletingAnEpisodeLowersItsHeadsCount) {
  fill();
  // Called on an episode, deleteBook removes that one file and its row and also brings the head's
  // count from 3 to 2.
  shelvane->deleteBook(episodes[0].get());
  EXPECT_FALSE(exists(episodes[0]->getFileName()));
  EXPECT_TRUE(exists(episodes[1]->getFileName()));
  EXPECT_EQ(shelvane->selectBookBySerialNum(u"SE0000001")->getFileCount(), 2);
  EXPECT_FALSE(shelvane->selectDownload(episodes[0]->getDownloadId()));

  shelvane->deleteSerial(episodes[1].get());  // the count is the caller's to update
  EXPECT_FALSE(exists(episodes[1]->getFileName()));
  EXPECT_TRUE(exists(episodes[2]->getFileName()));
  EXPECT_EQ(shelvane->selectBookBySerialNum(u"SE0000001")->getFileCount(), 2);
  // Only episode 3 is left, yet the stored count was still 2; the recount brings it to 1.
  shelvane->updateFileCount(serialHead->getBookId());
  EXPECT_EQ(shelvane->selectBookBySerialNum(u"SE0000001")->getFileCount(), 1);
  // For a book that heads no serial the recount leaves 0.
  shelvane->updateFileCount(single[0]->getBookId());
  EXPECT_EQ(shelvane->selectBookByBookNum(u"B00000001")->getFileCount(), 0);
}

TEST_F(Deletion, UnsafeNamesAndFoldersDeleteNothing) {
  const fs::path inFolder = decoy("B00000009001.bpub");
  const std::u16string path = fromNativePath(inFolder);
  // The path names a real file in the book folder, so only the check of the prefix stands between
  // these calls and a deletion. Empty text, dots, a slash, a wildcard and a trailing space must
  // each be refused.
  for (std::u16string_view prefix : {u"", u"..", u"B0000000/", u"*", u"B00000009 "})
    Shelvane::deleteBookFiles(prefix, path, true);
  Shelvane::deleteFilesOfBook(u"B00000009", u"../", u"A", path, true);
  EXPECT_TRUE(fs::exists(inFolder));

  lumeno::testing::ScratchFolder elsewhere;
  const fs::path outside = elsewhere.path() / "B00000009001.bpub";
  lumeno::testing::writeFile(outside, "not ours");
  Shelvane::deleteBookFiles(u"B00000009", fromNativePath(outside), true);
  // Three folders that must be refused: one outside the book folder, the book folder itself, and
  // one above it reached through parent steps.
  Shelvane::deleteFolder(fromNativePath(elsewhere.path()));
  Shelvane::deleteFolder(fromNativePath(bookFolder));
  Shelvane::deleteFolder(fromNativePath(bookFolder / ".." / ".."));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(inFolder));

  // The accepted case: a folder below the book folder goes with all it contains.
  fs::create_directories(bookFolder / "old" / "deep");
  Shelvane::deleteFolder(fromNativePath(bookFolder / "old"));
  EXPECT_FALSE(fs::exists(bookFolder / "old"));
  // The same file that survived the calls above is removed once number and split are valid, so it
  // was the refusals that kept it.
  Shelvane::deleteVolumeFiles(u"b00000009", u"001", path, true);  // names match ignoring case
  EXPECT_FALSE(fs::exists(inFolder));
}

TEST_F(Deletion, DeletingAShelfDeletesItsBooks) {
  fill();
  auto shelf = shelvane->selectBookshelfById(shelfId);
  ASSERT_TRUE(shelvane->deleteBookshelf(shelf.get()));
  EXPECT_EQ(shelvane->getBookshelfCount(), 0);
  // This count and the search are not tied to a shelf, so zero shows that the books were deleted
  // and not just left without one.
  EXPECT_EQ(shelvane->getAllBookCount(), 0);
  EXPECT_EQ(shelvane->getSearchCount(u""), 0);
  EXPECT_FALSE(exists(single[0]->getFileName()));
  EXPECT_FALSE(exists(episodes[2]->getFileName()));
  EXPECT_FALSE(exists(oneVolume->getFileName()));
}

// The delete keeps a record of itself before its books' rows go; one that
// cannot be kept (here a folder stands in its place) refuses the delete
// whole, told as a failed write.
TEST_F(Deletion, AShelfDeleteThatCannotKeepItsRecordRemovesNothing) {
  fill();
  const fs::path record = library_files::libraryFolder() / ("bookshelf-delete-" + std::to_string(shelfId));
  // The inner folder keeps the obstacle from being empty, so a plain remove cannot clear it out of
  // the way.
  fs::create_directories(record / "in the way");
  auto shelf = shelvane->selectBookshelfById(shelfId);
  const int32_t books = shelvane->getBookCount(shelfId, true);
  // Starts as true so that the check below proves the call itself set it to false.
  bool booksRemoved = true;
  // Clears any failure remembered from earlier work, so the one read below comes from this delete.
  forgetSQLiteFailure();
  EXPECT_FALSE(shelvane->deleteBookshelf(shelf.get(), &booksRemoved));
  EXPECT_FALSE(booksRemoved);
  EXPECT_EQ(lastSQLiteFailure(), SQLiteFailure::Other);
  EXPECT_TRUE(shelvane->selectBookshelfById(shelfId));
  EXPECT_EQ(shelvane->getBookCount(shelfId, true), books);
  EXPECT_TRUE(exists(single[0]->getFileName()));
  EXPECT_TRUE(exists(episodes[2]->getFileName()));
  EXPECT_TRUE(fs::exists(record / "in the way"));
}

TEST_F(Library, FreeBooksAreRegisteredOnce) {
  // One of the two numbers offered below is already in the library under this row and must not be
  // registered again.
  addBook({.bookNum = u"B00000050", .title = u"이미 있는 책"});
  auto books = std::make_unique<DTOList<BookDTO>>();
  for (auto number : {u"B00000050", u"B00000051"}) {
    auto book = BookDTO::create();
    book->setBookNum(number);
    book->setSplitNum(u"001");
    book->setFileType(u"A");
    book->setTitle(u"무료 책");
    books->push_back(book);
  }
  // The list is handed over with std::move, so books is null afterwards. The result names only the
  // numbers that were newly added.
  const auto registered = shelvane->insertAutoFreeBooks(std::move(books), shelfId);
  EXPECT_EQ(registered, std::vector<std::u16string>{u"B00000051"});
  auto free = shelvane->selectBookByBookNum(u"B00000051");
  ASSERT_TRUE(free);
  EXPECT_EQ(free->getBookType(), BookDTO::kFreeBook);
  EXPECT_EQ(free->getServiceType() & DownloadDTO::kServiceKindMask, DownloadDTO::kFreeBookService);
  EXPECT_EQ(free->getBookshelfId(), shelfId);
  // The book added first and the new free one; a third would mean B00000050 had been inserted
  // twice.
  EXPECT_EQ(shelvane->getAllBookCount(), 2);
}

// The first start's import points the notes at the imported books on a
// worker the shelf's window waits for.  Under another program's exclusive
// hold it gives up after one short wait, failing (the next opening does it
// again): it does not wait out the busy time-out at its statements.
TEST(NotesPointing, GivesUpUnderAnExclusiveHoldAfterOneShortWait) {
  lumeno::testing::TemporaryHome home;
  // The library must be opened before the hold is taken, since opening creates the notes file that
  // the holder then locks.
  const FW::RefPtr<Shelvane> library = Shelvane::create();
  lumeno::testing::HeldSqliteFile holder(lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile)),
                                         lumeno::testing::HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held()) << "is sqlite3 installed?";
  const dbtest::BusySleeps sleeps;
  EXPECT_FALSE(library->pointReadInfoAtTheirBooks()) << "a notes file that could not be read is no notes to point";
  // Counts only the waits of this thread, on which the call above ran, and holds them to the limit
  // set for a thread that serves a window.
  EXPECT_LE(sleeps.sleptOn(std::this_thread::get_id()), sleeps.allowedForAWindowThread());
}

}  // namespace
