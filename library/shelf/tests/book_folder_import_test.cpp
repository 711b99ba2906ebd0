// The book-folder import over a temporary Documents tree of packages made by
// the bookpack tool, against the store simulator (which names the series of
// each book): shelves per folder, serial, single and series files, a second
// run that imports nothing again, a stop from the progress function, and an
// unreachable store whose books come in alone and are grouped the next time.
#include "shelf/book_folder_import.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <map>

#include "db/library_files.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelf/library_merge.h"
#include "shelf/order_list.h"
#include "shelf/store_login.h"
#include "shelf_store.h"
#include "storebook/book_file_name.h"
#include "storebook/book_kinds.h"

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

// Where a library's book files lie: the shelf's own downloads, the old book
// folders, or both.
enum class Place { Downloads, OldFolders, Both };

// A book file of the table below, under the documents' "Book" folder.
struct BookFile {
  Place place;
  const char* path;
  const char* title;
  const char16_t* seriesNum;  // what the store names; empty for none
};

// Numbers the store's list of the member names too.
const BookFile kBookFiles[] = {
    {Place::Downloads, "Vantiro내서재/10000000101.qzb", "바람의 노래", u""},
    {Place::Downloads, "Vantiro내서재/se0001001.qzb", "연재 소설 1화", u""},
    {Place::Downloads, "Vantiro내서재/10000001101.bpub", "두 권 이야기 1", u"200000001"},
    {Place::Downloads, "Vantiro내서재/10000000301.epb", "작은 정원", u""},
    {Place::OldFolders, "기본책꽂이/소설/10000000401.kpub", "별빛 항해", u""},
    {Place::OldFolders, "오디오북/10000000801.baud", "소리 이야기", u"200000003"},
};

bool isIn(Place place, const BookFile& book) { return place == Place::Both || book.place == place; }

// The library's entry of a book file (its book, serial or series entry),
// found by what its name says.
FW::RefPtr<BookDTO> entryOfFile(Shelvane& library, const fs::path& file) {
  lumeno::BookFileName name =
      lumeno::parseBookFileName(lumeno::fromNativePath(file), lumeno::NameReading::OldFolderImport);
  if (name.letter.empty()) name.letter = lumeno::DownloadedFileLetter(lumeno::fromNativePath(file));
  if (name.isSerial()) return FW::RefPtr<BookDTO>(library.selectSerialByFile(name.number, name.volume, name.letter));
  if (auto book = library.selectBookByBookFile(name.number, name.volume, name.letter)) return book;
  return FW::RefPtr<BookDTO>(library.selectSeriesByFile(name.number, name.volume, name.letter));
}

// The shelf an entry stands on: its own, or its group's.
std::u16string shelfNameOf(Shelvane& library, FW::RefPtr<BookDTO> entry) {
  FW::RefPtr<BookDTO> standing = entry;
  if (entry->getItemClass() == DownloadDTO::kSerialGroup)
    standing = library.selectBookBySerialNum(entry->getSerialNum());
  if (entry->getItemClass() == DownloadDTO::kSeriesGroup)
    standing = library.selectBookBySeriesNum(entry->getSeriesNum());
  if (!standing) return {};
  const auto shelf = library.selectBookshelfById(standing->getBookshelfId());
  return shelf ? shelf->getName() : u"";
}

class LibraryRebuildTest : public ::testing::Test {
 protected:
  LibraryRebuildTest() {
    for (const BookFile& book : kBookFiles) bookpack(stock() / book.path, book.title);
  }

  static fs::path stock() { return lumeno::documentsFolder().parent_path() / "stock"; }
  static fs::path books() { return lumeno::documentsFolder() / "Book"; }

  // A library of the place's book files: made by a sound start, marked
  // migrated.
  static void makeLibrary(Place place) {
    fs::remove_all(library_files::libraryFolder());
    fs::remove_all(books());
    for (const BookFile& book : kBookFiles) {
      if (!isIn(place, book)) continue;
      fs::create_directories((books() / book.path).parent_path());
      fs::copy_file(stock() / book.path, books() / book.path);
    }
    auto shelf = VantiroShelf::create(false);
    ASSERT_TRUE(BookFolderImport(shelf).run().completed);
    shelf->getRegistry()->setMigrated(true);
  }

  // Every book file of the place has its row: what its file says, its
  // file name, and the shelf it belongs to.
  static void expectEveryFileInTheLibrary(Place place, Shelvane& library) {
    for (const BookFile& book : kBookFiles) {
      if (!isIn(place, book)) continue;
      SCOPED_TRACE(book.path);
      const fs::path file = books() / book.path;
      const auto entry = entryOfFile(library, file);
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->getFileName(), lumeno::fromNativePath(file));
      EXPECT_EQ(entry->getTitle(), lumeno::utf8ToUtf16(book.title));
      EXPECT_EQ(entry->getSeriesNum(), book.seriesNum);
      const std::u16string shelf = shelfNameOf(library, entry);
      if (book.place == Place::Downloads) {
        EXPECT_EQ(shelf, kDefaultBookshelfName);
      } else {
        // Named after its folder, as the import names a folder's shelf.
        EXPECT_TRUE(shelf.starts_with(lumeno::fromNativePath(file.parent_path().filename())))
            << lumeno::utf16ToUtf8(shelf);
      }
    }
  }

  tests::ShelfStore store_;
};

// A library list that SQLite cannot read whole (garbage, cut short, pages
// zeroed behind an intact header, zeroed whole, a folder) is kept aside
// under another name, never deleted; an empty one has nothing to keep.
// Either way one start brings back every book file on disk, wherever it
// lies.
TEST_F(LibraryRebuildTest, ADamagedLibraryListIsKeptAsideAndRebuiltFromEveryBookFolder) {
  const fs::path list = lumeno::toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  struct Damage {
    const char* what;
    std::function<std::string(const std::string& sound)> bytes;  // nothing for a folder
    bool kept = true;
  };
  const auto firstPageOnly = [](const std::string& sound) {
    const size_t pageSize = size_t(uint8_t(sound[16])) << 8 | uint8_t(sound[17]);
    return sound.substr(0, pageSize) + std::string(sound.size() - pageSize, '\0');
  };
  const Damage damages[] = {
      {"garbage", [](const std::string& sound) { return std::string(sound.size(), 'g'); }},
      {"cut short", [](const std::string& sound) { return sound.substr(0, sound.size() / 2); }},
      {"pages zeroed behind the header", firstPageOnly},
      {"zeroed whole", [](const std::string& sound) { return std::string(sound.size(), '\0'); }},
      {"empty", [](const std::string&) { return std::string(); }, false},
      {"a folder", nullptr},
  };
  const std::pair<Place, const char*> places[] = {
      {Place::Downloads, "the downloads"}, {Place::OldFolders, "the old folders"}, {Place::Both, "both"}};
  for (const auto& [place, where] : places) {
    for (const Damage& damage : damages) {
      SCOPED_TRACE(std::string(damage.what) + ", books in " + where);
      makeLibrary(place);
      const std::string sound = lumeno::testing::readFile(list);
      ASSERT_GT(sound.size(), 4096u);
      std::string bytes;
      fs::remove(list);
      if (damage.bytes) {
        bytes = damage.bytes(sound);
        lumeno::testing::writeFile(list, bytes);
      } else {
        fs::create_directory(list);
      }

      auto shelf = VantiroShelf::create(false);
      Shelvane& library = *shelf->getLibrary();
      EXPECT_EQ(library.damagedFilesSetAside().size(), damage.kept ? 1u : 0u);
      if (damage.kept && !library.damagedFilesSetAside().empty()) {
        const fs::path aside = library.damagedFilesSetAside()[0];
        EXPECT_EQ(aside.parent_path(), list.parent_path());
        if (damage.bytes)
          EXPECT_EQ(lumeno::testing::readFile(aside), bytes);
        else
          EXPECT_TRUE(fs::is_directory(aside));
      }
      EXPECT_FALSE(shelf->getRegistry()->isMigrated());
      EXPECT_EQ(library.getAllBookCount(), 0);
      EXPECT_TRUE(BookFolderImport(shelf).run().completed);
      expectEveryFileInTheLibrary(place, library);
    }
  }
}

// Every kind of file the shelf downloads from the store comes back into a
// lost list, with the store answering or not: the image book's description
// (no package) and the picture pack (".zip") among them.
TEST_F(LibraryRebuildTest, EveryFileTheShelfDownloadedComesBack) {
  const char* const downloaded[] = {"10000000101.qzb",  "10000000201.bbi",  "10000000301.epb",
                                    "10000000401.kpub", "10000000501.bpub", "10000000601.bpdf",
                                    "10000000701.zip",  "10000000801.baud", "se0001001.qzb"};
  const fs::path list = lumeno::toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  for (const bool storeAnswers : {true, false}) {
    SCOPED_TRACE(storeAnswers ? "the store answers" : "without the store");
    fs::remove_all(library_files::libraryFolder());
    fs::remove_all(books());
    if (!storeAnswers) store_.simulator().setFault("status_500", "shelf.series_val");
    const fs::path folder = lumeno::toNativePath(VantiroShelf::create(false)->getRegistry()->getBookFolder());
    fs::create_directories(folder);
    for (const char* name : downloaded) fs::copy_file(store_.simulator().fixtures() / "books" / name, folder / name);
    lumeno::testing::writeFile(list, "garbage");

    auto shelf = VantiroShelf::create(false);
    Shelvane& library = *shelf->getLibrary();
    EXPECT_EQ(BookFolderImport(shelf).run().completed, storeAnswers);
    for (const char* name : downloaded) {
      SCOPED_TRACE(name);
      const auto entry = entryOfFile(library, folder / name);
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->getFileName(), lumeno::fromNativePath(folder / name)) << "the row names its file";
      EXPECT_EQ(shelfNameOf(library, entry), kDefaultBookshelfName);
    }
    store_.simulator().clearFaults();
  }
}

// Files in the download folder named like books that do not open as their
// kind stay on disk and out of the rebuilt list, and the run counts them.
TEST_F(LibraryRebuildTest, FilesThatAreNoBooksStayOutOfTheRebuiltListAndAreCounted) {
  const fs::path list = lumeno::toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  const fs::path folder = lumeno::toNativePath(VantiroShelf::create(false)->getRegistry()->getBookFolder());
  fs::create_directories(folder);
  fs::copy_file(store_.simulator().fixtures() / "books" / "10000000501.bpub", folder / "10000000501.bpub");
  const struct NoBook {
    const char* name;
    std::string bytes;
  } noBooks[] = {
      {"10000000901.bpub", ""},
      {"10000000902.bpdf", "책 파일이 아닌 글입니다.\n"},
      {"10000000903.bpub", std::string(4096, '\x5a')},
      {"10000000904.bbi", "그냥 글"},
  };
  for (const NoBook& file : noBooks) lumeno::testing::writeFile(folder / file.name, file.bytes);
  lumeno::testing::writeFile(list, "garbage");

  auto shelf = VantiroShelf::create(false);
  Shelvane& library = *shelf->getLibrary();
  const BookFolderImport::Result result = BookFolderImport(shelf).run();
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.notBooks, int32_t(std::size(noBooks)));
  EXPECT_TRUE(entryOfFile(library, folder / "10000000501.bpub"));
  for (const NoBook& file : noBooks) {
    SCOPED_TRACE(file.name);
    EXPECT_FALSE(entryOfFile(library, folder / file.name)) << "listed as a book";
    EXPECT_EQ(lumeno::testing::readFile(folder / file.name), file.bytes) << "left on disk as it was";
  }
}

// The store's list names the rebuilt books again: the merge finds each
// one's row, file and all, so nothing is added twice or fetched again.
TEST_F(LibraryRebuildTest, TheStoresListFindsTheRebuiltRows) {
  makeLibrary(Place::Both);
  const fs::path list = lumeno::toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  lumeno::testing::writeFile(list, "garbage");
  auto shelf = VantiroShelf::create(false);
  Shelvane& library = *shelf->getLibrary();
  ASSERT_TRUE(BookFolderImport(shelf).run().completed);
  std::map<std::string, int32_t> rows;
  for (const BookFile& book : kBookFiles) {
    const auto rebuilt = entryOfFile(library, books() / book.path);
    ASSERT_TRUE(rebuilt) << book.path;
    rows[book.path] = rebuilt->getDownloadId();
  }

  auto user = requestLogin(u"reader", u"reader-pass");
  ASSERT_TRUE(user);
  BookShelf merge(shelf->getLibraryRef(), fetchSeriesBookList);
  const auto fetch = mergeMemberLibrary(merge, *user, u"all", VantiroShelf::defaultBookshelfId);
  ASSERT_TRUE(fetch);
  for (const BookFile& book : kBookFiles) {
    SCOPED_TRACE(book.path);
    const fs::path file = books() / book.path;
    const auto entry = entryOfFile(library, file);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->getDownloadId(), rows[book.path]);
    EXPECT_EQ(entry->getFileName(), lumeno::fromNativePath(file));
    for (const auto& fetched : *fetch) {
      if (fetched->getDownloadId() != entry->getDownloadId()) continue;
      EXPECT_EQ(fetched->getFileName(), entry->getFileName());
    }
  }
  // The member's other books come in from the list alone.
  EXPECT_EQ(library.getAllBookCount(), 16);
}

}  // namespace
}  // namespace shelf
