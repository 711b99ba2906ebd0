// The book-folder import over a temporary Documents tree of packages made by
// the bookpack tool, against the store simulator (which names the series of
// each book): shelves per folder, serial, single and series files, a second
// run that imports nothing again, a stop from the progress function, and an
// unreachable store whose books come in alone and are grouped the next time.
#include "shelf/book_folder_import.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>

#include "db/library_files.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "shelf_store.h"

namespace shelf {
namespace {

namespace fs = std::filesystem;

// Writes a package with the bookpack tool of the program folder.
void bookpack(const fs::path& out, const std::string& title, const std::string& owner = "1000001") {
  fs::create_directories(out.parent_path());
  const fs::path body = out.parent_path() / ".body";
  lumeno::testing::writeFile(body, "본문 " + title);
  const std::string command = "\"" + (lumeno::programFolder() / "bookpack").string() + "\" \"" + out.string() +
                              "\" --meta \"title=" + title + "\" --meta author=작가 --meta user_id=" + owner +
                              " \"text.txt=" + body.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  fs::remove(body);
}

class FolderImportTest : public ::testing::Test {
 protected:
  FolderImportTest() {
    const fs::path books = lumeno::documentsFolder() / "Book";
    shelfFolder_ = books / "기본책꽂이";
    bookpack(shelfFolder_ / "소설" / "10000000101.qzb", "바람의 노래");
    bookpack(shelfFolder_ / "소설" / "se0001001.qzb", "연재 소설");
    bookpack(shelfFolder_ / "소설" / "10000000201.QZB", "대문자 확장자");
    bookpack(shelfFolder_ / "시리즈" / "10000001202.bpub", "두 권 이야기 2");
    bookpack(shelfFolder_ / "시리즈" / "10000001101.bpub", "두 권 이야기 1");
    bookpack(books / "오디오북" / "10000000801.baud", "소리 이야기");
    lumeno::testing::writeFile(shelfFolder_ / "소설" / "10000000301.qzb", "not a package");
  }

  tests::ShelfStore store_;
  fs::path shelfFolder_;
};

TEST_F(FolderImportTest, ImportsEachFolderAsABookshelfAndEachFileOnce) {
  auto shelf = VantiroShelf::create(false);
  Shelvane& library = *shelf->getLibrary();
  auto existing = BookshelfDTO::create();
  existing->setName(u"소설");
  library.insertBookshelf(existing.get());

  std::vector<std::pair<int32_t, int32_t>> steps;
  BookFolderImport::Result result =
      BookFolderImport(shelf).run([&](int32_t total, int32_t handled, std::u16string_view) {
        steps.emplace_back(total, handled);
        return true;
      });
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.total, 6);    // the capital extension is not listed
  EXPECT_EQ(result.handled, 5);  // the file that is not a package is passed over
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), std::make_pair(6, 5));

  auto novels = library.selectBookshelfByName(u"소설 2");
  ASSERT_TRUE(novels);
  auto single = library.selectBookByBookFile(u"100000001", u"01", u"0");
  ASSERT_TRUE(single);
  EXPECT_EQ(single->getTitle(), u"바람의 노래");
  EXPECT_EQ(single->getUserNum(), u"1000001");
  EXPECT_EQ(single->getBookshelfId(), novels->getId());
  EXPECT_EQ(single->getFileName(), lumeno::fromNativePath(shelfFolder_ / "소설" / "10000000101.qzb"));
  EXPECT_GT(single->getDownloadTime(), 0);
  auto episode = library.selectSerialByFile(u"se0001", u"001", u"0");
  ASSERT_TRUE(episode);
  EXPECT_EQ(episode->getSerialCount(), 1);
  auto series = library.selectBookBySeriesNum(u"200000001");
  ASSERT_TRUE(series);
  EXPECT_EQ(series->getTitle(), u"두 권 이야기");
  EXPECT_EQ(series->getFileCount(), 2);
  EXPECT_EQ(series->getBookshelfId(), library.selectBookshelfByName(u"시리즈")->getId());
  EXPECT_TRUE(library.selectBookBySeriesNum(u"200000003"));
  // One question per book about its series; the series' second file was
  // found through the store's list.
  EXPECT_EQ(store_.requestsOf("shelf.series_val").size(), 3u);

  // A second run finds every file in the library: nothing imported again,
  // no shelf made again, the store not asked again.
  const std::string once = tests::libraryDump();
  result = BookFolderImport(shelf).run();
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(tests::libraryDump(), once);
  EXPECT_EQ(store_.requestsOf("shelf.series_val").size(), 3u);
}

TEST_F(FolderImportTest, AProgressAnsweringNoAtOnceImportsNothing) {
  auto shelf = VantiroShelf::create(false);
  const auto result = BookFolderImport(shelf).run([](int32_t, int32_t, std::u16string_view) { return false; });
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(shelf->getLibrary()->getAllBookCount(), 0);
}

// A first start without the store brings in every book on disk, the
// volumes of a series as single books for now, and stays incomplete; the
// next start with the store makes them the volumes of their series on the
// same shelf, and a book added to a folder meanwhile joins the folder's
// shelf: no shelf is made twice.
TEST_F(FolderImportTest, AnOfflineStartShowsTheBooksAndTheNextStartGroupsThem) {
  store_.simulator().setFault("status_500", "shelf.series_val");
  auto shelf = VantiroShelf::create(false);
  Shelvane& library = *shelf->getLibrary();
  EXPECT_FALSE(BookFolderImport(shelf).run().completed);
  EXPECT_TRUE(library.selectBookByBookFile(u"100000001", u"01", u"0"));
  EXPECT_TRUE(library.selectSerialByFile(u"se0001", u"001", u"0"));
  const auto volumeOne = library.selectBookByBookFile(u"100000011", u"01", u"A");
  ASSERT_TRUE(volumeOne);
  EXPECT_TRUE(library.selectBookByBookFile(u"100000012", u"02", u"A"));
  EXPECT_FALSE(library.selectBookBySeriesNum(u"200000001"));
  const int32_t seriesShelf = library.selectBookshelfByName(u"시리즈")->getId();
  EXPECT_EQ(volumeOne->getBookshelfId(), seriesShelf);
  const int32_t shelves = library.getBookshelfCount();

  bookpack(shelfFolder_ / "소설" / "se0002001.qzb", "새 연재");
  store_.simulator().clearFaults();
  EXPECT_TRUE(BookFolderImport(shelf).run().completed);
  const auto series = library.selectBookBySeriesNum(u"200000001");
  ASSERT_TRUE(series);
  EXPECT_EQ(series->getFileCount(), 2);
  EXPECT_EQ(series->getBookshelfId(), seriesShelf);
  EXPECT_FALSE(library.selectBookByBookFile(u"100000011", u"01", u"A"));
  EXPECT_FALSE(library.selectBookByBookFile(u"100000012", u"02", u"A"));
  const auto volume = library.selectSeriesByFile(u"100000011", u"01", u"A");
  ASSERT_TRUE(volume);
  // The file row the offline start made, which the book's notes name.
  EXPECT_EQ(volume->getDownloadId(), volumeOne->getDownloadId());
  EXPECT_TRUE(library.selectBookByBookFile(u"100000001", u"01", u"0"));
  EXPECT_EQ(library.getBookshelfCount(), shelves);
  const auto newSerial = library.selectBookBySerialNum(u"se0002");
  ASSERT_TRUE(newSerial);
  EXPECT_EQ(newSerial->getBookshelfId(), library.selectBookshelfByName(u"소설")->getId());

  // Grouped once: a later run asks the store nothing more.
  const size_t asked = store_.requestsOf("shelf.series_val").size();
  EXPECT_TRUE(BookFolderImport(shelf).run().completed);
  EXPECT_EQ(store_.requestsOf("shelf.series_val").size(), asked);
}

// Each start without the store tries the import again; none of them may add
// a shelf that an earlier one added already.
TEST_F(FolderImportTest, StartsWithoutTheStoreAddNoShelfTwice) {
  store_.simulator().setFault("status_500", "shelf.series_val");
  auto shelf = VantiroShelf::create(false);
  EXPECT_FALSE(BookFolderImport(shelf).run().completed);
  const int32_t shelves = shelf->getLibrary()->getBookshelfCount();
  EXPECT_FALSE(BookFolderImport(shelf).run().completed);
  EXPECT_FALSE(BookFolderImport(shelf).run().completed);
  EXPECT_EQ(shelf->getLibrary()->getBookshelfCount(), shelves);
}

// A library list that SQLite cannot read (garbage, cut short, zeroed, a
// folder) is kept aside under another name, never deleted; an empty one has
// nothing to keep.  Either way the books on disk come back through the
// import the next start runs again.
TEST_F(FolderImportTest, ADamagedLibraryListIsKeptAsideAndRebuiltFromTheBookFiles) {
  const fs::path list = lumeno::toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  const auto cutToHalf = [](const std::string& sound) { return sound.substr(0, sound.size() / 2); };
  struct Case {
    const char* what;
    std::function<std::string(const std::string& sound)> damaged;  // the bytes; nothing for a folder
    bool folder = false;
    bool kept = true;
  };
  const Case cases[] = {
      {"garbage", [](const std::string& sound) { return std::string(sound.size(), 'g'); }},
      {"cut short", cutToHalf},
      {"zeroed", [](const std::string& sound) { return std::string(sound.size(), '\0'); }},
      {"empty", [](const std::string&) { return std::string(); }, false, false},
      {"a folder", nullptr, true},
  };
  int32_t imported = 0;
  {
    auto shelf = VantiroShelf::create(false);
    ASSERT_TRUE(BookFolderImport(shelf).run().completed);
    shelf->getRegistry()->setMigrated(true);
    imported = shelf->getLibrary()->getAllBookCount();
    ASSERT_GT(imported, 0);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sound = lumeno::testing::readFile(list);
    std::string bytes;
    fs::remove(list);
    if (c.folder) {
      fs::create_directory(list);
    } else {
      bytes = c.damaged(sound);
      lumeno::testing::writeFile(list, bytes);
    }
    auto shelf = VantiroShelf::create(false);
    Shelvane& library = *shelf->getLibrary();
    ASSERT_EQ(library.damagedFilesSetAside().size(), c.kept ? 1u : 0u);
    if (c.kept) {
      const fs::path aside = library.damagedFilesSetAside()[0];
      EXPECT_EQ(aside.parent_path(), list.parent_path());
      if (c.folder)
        EXPECT_TRUE(fs::is_directory(aside));
      else
        EXPECT_EQ(lumeno::testing::readFile(aside), bytes);
    }
    EXPECT_FALSE(shelf->getRegistry()->isMigrated());
    EXPECT_EQ(library.getAllBookCount(), 0);
    ASSERT_TRUE(BookFolderImport(shelf).run().completed);
    EXPECT_EQ(library.getAllBookCount(), imported);
    shelf->getRegistry()->setMigrated(true);
  }
}

}  // namespace
}  // namespace shelf
