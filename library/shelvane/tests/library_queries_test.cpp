// The catalogue record, the neighbouring volume and the record of a book
// read through the entry table, over a small library written with the library facade: a single book, a
// series of three volumes (the middle one only in another file type) and a
// serial of two episodes.
#include <gtest/gtest.h>

#include <string>

#include "db/shelvane.h"
#include "db/vantiro_registry.h"
#include "shelvane/shelvane.h"
#include "testing/scratch.h"

namespace {

std::u16string text(const char16_t* value) { return value; }

class LibraryQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the library's own state is looked at here: nothing for the store.
    VantiroRegistry::create()->setUserInfoSync(false);
    library = Shelvane::create();
    addBook(u"B00000001", u"001", u"A", DownloadDTO::kSingleItem, u"", u"", 0);
    addBook(u"V00000001", u"001", u"A", DownloadDTO::kSeriesGroup, u"S00000001", u"", 1);
    addBook(u"V00000002", u"001", u"1", DownloadDTO::kSeriesGroup, u"S00000001", u"", 2);
    addBook(u"V00000003", u"001", u"A", DownloadDTO::kSeriesGroup, u"S00000001", u"", 3);
    addBook(u"E00000001", u"001", u"A", DownloadDTO::kSerialGroup, u"", u"se0000001", 1);
    addBook(u"E00000002", u"002", u"A", DownloadDTO::kSerialGroup, u"", u"se0000001", 2);
    table = Shelvane_new();
    ASSERT_NE(table, nullptr);
  }
  void TearDown() override {
    if (table) table->release(table);
  }

  void addBook(std::u16string bookNum, std::u16string splitNum, std::u16string fileType, int32_t itemClass,
               std::u16string seriesNum, std::u16string serialNum, int32_t count) {
    auto row = DownloadDTO::create();
    row->setServiceType(itemClass | 2);
    row->setUserNum(u"0123456789abcdef0123456789abcdef0123");
    row->setBookNum(bookNum);
    row->setSeriesNum(seriesNum);
    row->setSerialNum(serialNum);
    row->setSplitNum(splitNum);
    row->setFileType(fileType);
    row->setAdult(u"Y");
    row->setFileName(u"/books/" + bookNum + splitNum + fileType);
    ASSERT_TRUE(library->insertDownload(row.get()));
    auto describe = [&](BookDTO& book) {
      book.setBookNum(bookNum);
      book.setSeriesNum(seriesNum);
      book.setSerialNum(serialNum);
      book.setSplitNum(splitNum);
      book.setFileType(fileType);
      book.setDownloadId(row->getId());
      book.setTitle(u"제목 " + bookNum);
      book.setAuthor(u"저자");
    };
    if (itemClass == DownloadDTO::kSeriesGroup || itemClass == DownloadDTO::kVolumeGroup) {
      auto volume = SeriesDTO::create();
      describe(*volume);
      volume->setSeriesCount(count);
      ASSERT_TRUE(library->insertSeries(volume.get()));
    } else if (itemClass == DownloadDTO::kSerialGroup) {
      auto episode = SerialDTO::create();
      describe(*episode);
      episode->setSerialCount(count);
      ASSERT_TRUE(library->insertSerial(episode.get()));
    } else {
      auto book = BookDTO::create();
      describe(*book);
      ASSERT_TRUE(library->insertBook(book.get()));
    }
  }

  // The shelf's one entry for a whole group: a book row whose download row
  // names no file.
  void addGroupEntry(std::u16string bookNum, int32_t itemClass, std::u16string seriesNum, std::u16string serialNum) {
    auto row = DownloadDTO::create();
    row->setServiceType(itemClass | 2);
    row->setBookNum(bookNum);
    row->setSeriesNum(seriesNum);
    row->setSerialNum(serialNum);
    ASSERT_TRUE(library->insertDownload(row.get()));
    auto book = BookDTO::create();
    book->setBookNum(bookNum);
    book->setSeriesNum(seriesNum);
    book->setSerialNum(serialNum);
    book->setDownloadId(row->getId());
    book->setTitle(u"묶음 " + bookNum);
    ASSERT_TRUE(library->insertBook(book.get()));
  }

  lumeno::testing::TemporaryHome home;
  FW::RefPtr<Shelvane> library;
  Shelvane_Tag* table = nullptr;
};

TEST_F(LibraryQueries, BookInfoComesFromTheDownloadRowAndItsEntry) {
  struct Case {
    const char16_t* number;
    const char16_t* split;
    int found;
    const char16_t* title;
    int32_t seriesCount;
  };
  const Case cases[] = {
      {u"B00000001", u"001", 1, u"제목 B00000001", 0},
      {u"V00000003", u"001", 1, u"제목 V00000003", 3},
      {u"B00000009", u"001", 0, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number, c.number + 9));
    ShelvaneBookInfo info{};
    EXPECT_EQ(table->getBookInfo(table, c.number, c.split, u"A", &info), c.found);
    EXPECT_EQ(text(info.title), text(c.title));
    EXPECT_EQ(info.series_count, c.seriesCount);
    if (c.found) {
      EXPECT_EQ(text(info.user_num), u"{0123456789abcdef0123456789abcdef0123}");
      EXPECT_EQ(info.adult, 1);
      EXPECT_EQ(info.service_type, 2);
      EXPECT_EQ(text(info.before_series_num), u"");
    }
  }
}

TEST_F(LibraryQueries, AdjacentVolumeFollowsTheCountAndTheFileTypeChain) {
  struct Case {
    const char16_t* number;
    const char16_t* split;
    int direction;
    int found;
    const char16_t* bookNum;
    const char16_t* fileType;
  };
  const Case cases[] = {
      {u"V00000001", u"001", 1, 1, u"V00000002", u"1"},  // "A" missing: "A" → "B" → "1"
      {u"V00000003", u"001", 0, 1, u"V00000002", u"1"},  // any direction but 1 goes back
      {u"V00000002", u"001", 1, 0, u"", u""},            // "1" has no fallback
      {u"V00000001", u"001", 0, 0, u"", u""},            // before the first volume
      {u"se0000001", u"001", 1, 1, u"E00000002", u"A"},  // serial episodes by count
      {u"B00000001", u"001", 1, 0, u"", u""},            // a single book has no neighbour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number, c.number + 9));
    ShelvaneVolumeRef volume{};
    const std::u16string fileType = c.number == std::u16string(u"V00000002") ? u"1" : u"A";
    EXPECT_EQ(table->findAdjacentVolume(table, c.number, c.split, fileType.c_str(), c.direction, &volume), c.found);
    EXPECT_EQ(text(volume.book_num), text(c.bookNum));
    EXPECT_EQ(text(volume.file_type), text(c.fileType));
  }
}

TEST_F(LibraryQueries, ARecordedReadReachesTheBooksRowAloneAndMakesNoNote) {
  struct Case {
    const char16_t* number;
    const char16_t* progress;
    int recorded;
    const char16_t* stored;
  };
  const Case cases[] = {
      {u"B00000001", u"42.5", 1, u"42.5"},
      {u"se0000001", u"100.0", 1, u"100.0"},     // a serial episode by its serial number
      {u"V00000001", u"12.34567", 1, u"12.34"},  // held to the width of a position's progress
      {u"B00000009", u"50.0", 0, nullptr},       // not in the library
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number, c.number + 9));
    EXPECT_EQ(table->recordLastRead(table, c.number, u"001", u"A", 1700000123, c.progress), c.recorded);
    if (!c.stored) continue;
    const bool serial = c.number[0] == u's';
    auto row = serial ? library->selectDownloadBySerialNum(c.number, u"001", u"A")
                      : library->selectDownloadByBookNum(c.number, u"001", u"A");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->getLastReadTime(), 1700000123);
    EXPECT_EQ(row->getReadProgress(), text(c.stored));
    EXPECT_FALSE(library->selectPositionByBookFile(c.number, u"001", u"A"));
  }
  EXPECT_EQ(library->getRecentReadCount(10, true), 3);
  EXPECT_EQ(table->recordLastRead(nullptr, u"B00000001", u"001", u"A", 1700000123, u"1.0"), 0);
}

TEST_F(LibraryQueries, ARecordedReadShowsOnTheEntryOfItsWholeGroup) {
  addGroupEntry(u"G00000001", DownloadDTO::kSeriesGroup, u"S00000001", u"");
  addGroupEntry(u"G00000002", DownloadDTO::kSerialGroup, u"", u"se0000001");
  addGroupEntry(u"P00000001", DownloadDTO::kVolumeGroup, u"", u"");
  addBook(u"P00000001", u"002", u"A", DownloadDTO::kVolumeGroup, u"", u"", 2);
  struct Case {
    const char16_t* number;
    const char16_t* split;
    const char16_t* progress;
    const char16_t* entry;  // the book entry that shows the read
  };
  const Case cases[] = {
      {u"V00000003", u"001", u"45.25", u"G00000001"},  // a volume of a series
      {u"se0000001", u"002", u"7.5", u"G00000002"},    // an episode of a serial
      {u"P00000001", u"002", u"100", u"P00000001"},    // a volume of one book number's package
      {u"B00000001", u"001", u"12.5", u"B00000001"},   // a single book is its own entry
  };
  int64_t time = 1700000000;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number, c.number + 9));
    ++time;
    ASSERT_EQ(table->recordLastRead(table, c.number, c.split, u"A", time, c.progress), 1);
    const auto entry = library->selectBookByBookNum(c.entry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->getLastReadTime(), time);
    EXPECT_EQ(entry->getReadProgress(), text(c.progress));
  }
  // The entries stand for their groups; only the books read are recent reads.
  EXPECT_EQ(library->getRecentReadCount(10, true), 4);
}

}  // namespace
