// The library view's paged list reading over a generated library of 1,200
// books: for every filter and sort row of a shelf, with and without adult
// books, and for searches, the first screen and the pages read on the
// worker together equal a full read; a list started while another loads
// gets none of the old list's pages; and a library changed while pages are
// read neither repeats nor skips a book.  Under another program's hold
// (a real sqlite3 process) a list is never given as empty or shorter, and
// the worker tells once the library can be read again.  Under
// ThreadSanitizer the worker and the window thread share nothing unguarded.
#include "shelfapp/library_list_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/library_files.h"
#include "db_testing/busy_sleeps.h"
#include "platform/paths.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "shelfapp/library_rules.h"
#include "synthetic_library.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"
#include "testing/window_queue.h"

namespace lumeno::shelfapp {
namespace {

constexpr int kBooks = 1200;
constexpr size_t kScreen = 25;

// What the view shows of a book, enough to tell any two lists apart.
std::vector<std::string> shownKeys(const DTOList<BookDTO>& books) {
  std::vector<std::string> keys;
  for (const auto& book : books)
    keys.push_back(std::to_string(book->getBookId()) + " " + utf16ToUtf8(book->getTitle()) + " " +
                   utf16ToUtf8(book->getSplitName()) + " " + utf16ToUtf8(book->getFileType()) + " " +
                   std::to_string(book->getDownloadTime()));
  return keys;
}

class LibraryListLoaderTest : public ::testing::Test {
 protected:
  LibraryListLoaderTest() {
    auto first = BookshelfDTO::create();
    first->setName(u"기본책장");
    first->setSort(1);
    library_->insertBookshelf(first.get());
    shelves_ = testing::fillSyntheticLibrary(*library_, first->getId(), kBooks);
  }

  LibraryListLoader::Poster poster() {
    return [this](std::function<void()> task) { window_.Post(std::move(task)); };
  }

  // Takes pages as the view does: each from its index on, replacing what
  // was there.
  struct Shown {
    DTOList<BookDTO> books;
    size_t count = 0;
    bool done = false;
    int pages = 0;
    std::optional<SQLiteFailure> unread;
    LibraryListLoader::PageSink sink() {
      return [this](size_t from, DTOList<BookDTO> page, size_t length, bool last) {
        EXPECT_LE(from, books.size());
        books.resize(std::min(from, books.size()));
        books.insert(books.end(), page.begin(), page.end());
        count = length;
        done = last;
        ++pages;
      };
    }
    LibraryListLoader::Unread unreadSink() {
      return [this](SQLiteFailure cause) { unread = cause; };
    }
    // Starts `query` on `loader`; whether its first screen was read.
    bool start(LibraryListLoader& loader, const LibraryListQuery& query) {
      std::optional<DTOList<BookDTO>> first = loader.start(query, kScreen, sink(), unreadSink());
      if (first) books = std::move(*first);
      return first.has_value();
    }
  };

  // The list as the view gets it: the first screen, then every page.
  DTOList<BookDTO> loadAll(LibraryListLoader& loader, const LibraryListQuery& query) {
    Shown shown;
    EXPECT_TRUE(shown.start(loader, query));
    EXPECT_LE(shown.books.size(), kScreen);
    loader.startRest();
    if (loader.loading()) {
      EXPECT_TRUE(window_.RunUntil([&] { return shown.done; }));
    } else {
      shown.count = shown.books.size();
    }
    EXPECT_FALSE(loader.loading());
    EXPECT_EQ(shown.books.size(), shown.count);
    return shown.books;
  }

  DTOList<BookDTO> fullRead(const LibraryListQuery& query) {
    constexpr int32_t kEverything = 1 << 30;
    const DTOListPtr<BookDTO> books =
        query.searchText.empty()
            ? library_->selectBookList(query.shelfId, query.filter, query.adultAllowed, query.sort, query.direction, 0,
                                       kEverything)
            : library_->searchBookList(query.searchText, query.sort, query.direction, 0, kEverything);
    return books ? *books : DTOList<BookDTO>();
  }

  LibraryListQuery shelfQuery(int32_t shelfId, int32_t filter, bool adult, int32_t sortIndex) {
    LibraryListQuery query;
    query.shelfId = shelfId;
    query.filter = filter;
    query.adultAllowed = adult;
    query.sort = sortRow(sortIndex);
    query.direction = sortDirectionFor(sortIndex, false);
    return query;
  }

  lumeno::testing::TemporaryHome home_;
  FW::RefPtr<Shelvane> library_ = Shelvane::create();
  testing::SyntheticLibrary shelves_;
  lumeno::testing::WindowQueue window_;
};

TEST_F(LibraryListLoaderTest, PagesTogetherEqualAFullReadForEveryFilterSortAndSearch) {
  LibraryListLoader loader(library_, poster());
  std::vector<LibraryListQuery> queries;
  for (const FilterRow& filter : filterTable())
    for (const int32_t sort : {1, 2, 3, 4, 5})
      queries.push_back(shelfQuery(shelves_.firstShelfId, filter.code, (filter.code + sort) % 2 == 0, sort));
  queries.push_back(shelfQuery(shelves_.secondShelfId, 0, true, 3));
  for (const char16_t* text : {u"이야기", u"book", u"작가 01", u"한 권"}) {
    for (const int32_t sort : {1, 3, 4}) {
      LibraryListQuery search = shelfQuery(0, 0, false, sort);
      search.searchText = text;
      queries.push_back(search);
    }
  }
  for (const LibraryListQuery& query : queries) {
    const std::string name = utf16ToUtf8(query.searchText) + " shelf " + std::to_string(query.shelfId) + " filter " +
                             std::to_string(query.filter) + " sort " + std::to_string(query.sort.getIndex()) +
                             (query.adultAllowed ? " adult" : "");
    const std::vector<std::string> expected = shownKeys(fullRead(query));
    EXPECT_EQ(shownKeys(loadAll(loader, query)), expected) << name;
    if (query.filter == 0 && query.searchText.empty() && query.shelfId == shelves_.firstShelfId) {
      EXPECT_GT(expected.size(), 2 * LibraryListLoader::kPageSize) << "several pages: " << name;
    }
  }
  // The one-volume series show as their volume in the pages too.
  int volumes = 0;
  for (const auto& book : loadAll(loader, shelfQuery(shelves_.firstShelfId, 0, true, 3)))
    volumes += book->getTitle().starts_with(u"한 권 시리즈") && book->getSplitName() == u"1권";
  EXPECT_EQ(volumes, 21) << "every 50th book, less those on the second shelf";
}

TEST_F(LibraryListLoaderTest, AListStartedWhileAnotherLoadsGetsNoneOfItsPages) {
  LibraryListLoader loader(library_, poster());
  int oldPages = 0;
  const auto countOld = [&](size_t, DTOList<BookDTO>, size_t, bool) { ++oldPages; };
  const LibraryListQuery next = shelfQuery(shelves_.firstShelfId, 0, true, 4);
  // The old list's rest being read, or still waiting for its start.
  for (const bool restStarted : {true, false}) {
    loader.start(shelfQuery(shelves_.firstShelfId, 0, true, 3), kScreen, countOld, {});
    EXPECT_TRUE(loader.loading());
    if (restStarted) loader.startRest();
    EXPECT_EQ(shownKeys(loadAll(loader, next)), shownKeys(fullRead(next))) << restStarted;
    window_.RunPending();
    EXPECT_EQ(oldPages, 0) << restStarted;
  }

  // A cancel drops the pages still to come, and the rest not yet started.
  for (const bool restStarted : {true, false}) {
    loader.start(next, kScreen, countOld, {});
    if (restStarted) loader.startRest();
    loader.cancel();
    loader.startRest();
    EXPECT_FALSE(loader.loading());
  }
  // The loader goes with a worker that may still be reading: it is joined.
}

// The worker is held before it hands over its first message until the test
// changed the library.
class HeldWorker {
 public:
  LibraryListLoader::Poster poster(lumeno::testing::WindowQueue& window) {
    return [this, &window](std::function<void()> task) {
      {
        std::unique_lock lock(mutex_);
        reached_ = true;
        wake_.notify_all();
        wake_.wait(lock, [&] { return released_; });
      }
      window.Post(std::move(task));
    };
  }
  void waitUntilReached() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return reached_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    wake_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool reached_ = false;
  bool released_ = false;
};

TEST_F(LibraryListLoaderTest, AChangeWhilePagesAreReadNeitherRepeatsNorSkipsABook) {
  HeldWorker held;
  LibraryListLoader loader(library_, held.poster(window_));
  const LibraryListQuery query = shelfQuery(shelves_.firstShelfId, 0, true, 1);
  const DTOList<BookDTO> all = fullRead(query);
  Shown shown;
  ASSERT_TRUE(shown.start(loader, query));
  loader.startRest();
  held.waitUntilReached();
  // The list's order is fixed now.  One book far down the list goes;
  // another, not yet read, becomes the newest download and so would move
  // to the top of a fresh read.
  const FW::RefPtr<BookDTO> gone = all[all.size() - 10];
  library_->deleteBook(gone.get());
  const FW::RefPtr<BookDTO> moved = all[all.size() - 20];
  moved->setDownloadTime(1900000000);
  library_->updateDownloadFile(moved.get());
  held.release();
  ASSERT_TRUE(window_.RunUntil([&] { return shown.done; }));

  std::vector<int32_t> expected;
  for (const auto& book : all)
    if (book->getBookId() != gone->getBookId()) expected.push_back(book->getBookId());
  std::vector<int32_t> ids;
  for (const auto& book : shown.books) ids.push_back(book->getBookId());
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(shown.count, expected.size());
  EXPECT_EQ(shown.books[all.size() - 20]->getDownloadTime(), 1900000000) << "read as it is now, in the list's order";
}

TEST_F(LibraryListLoaderTest, AChangeUnderTheFirstScreenGivesTheListAgainFromItsStart) {
  LibraryListLoader loader(library_, poster());
  const LibraryListQuery query = shelfQuery(shelves_.firstShelfId, 0, true, 1);
  Shown shown;
  {
    // Holding the library's lock keeps the worker from fixing the list's
    // order until a book from far down became the newest download.
    NamedMutex library(DownloadDAO::kMutexName);
    std::lock_guard hold(library);
    ASSERT_TRUE(shown.start(loader, query));
    loader.startRest();
    const FW::RefPtr<BookDTO> newest = fullRead(query).back();
    newest->setDownloadTime(1900000000);
    library_->updateDownloadFile(newest.get());
  }
  ASSERT_TRUE(window_.RunUntil([&] { return shown.done; }));
  const DTOList<BookDTO> now = fullRead(query);
  EXPECT_EQ(shownKeys(shown.books), shownKeys(now));
  EXPECT_EQ(now.front()->getDownloadTime(), 1900000000);
}

std::filesystem::path downloadFile() { return toNativePath(library_files::libraryFile(library_files::kDownloadFile)); }

// The first screen is read on the window's thread, which waits a moment for
// a hold; the rest on the worker, which waits out the busy time-out.
TEST_F(LibraryListLoaderTest, AListThatCannotBeReadIsNeverGivenAsAnEmptyOrAShorterOne) {
  const BusyWait windowWait(BusyWait::kWindowWaitMs);
  LibraryListLoader loader(library_, poster());
  const LibraryListQuery query = shelfQuery(shelves_.firstShelfId, 0, true, 1);
  const LibraryListQuery other = shelfQuery(shelves_.firstShelfId, 0, true, 4);

  // The rest of a list whose first screen was read.
  Shown shown;
  ASSERT_TRUE(shown.start(loader, query));
  const std::vector<std::string> screen = shownKeys(shown.books);
  {
    lumeno::testing::HeldSqliteFile holder(downloadFile(), lumeno::testing::HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held()) << "is sqlite3 installed?";
    loader.startRest();
    ASSERT_TRUE(window_.RunUntil([&] { return shown.unread.has_value(); }));
    EXPECT_EQ(shown.unread, SQLiteFailure::Busy);
    EXPECT_EQ(shown.pages, 0) << "a length or a page was given for a list not read";
    EXPECT_EQ(shownKeys(shown.books), screen);
    EXPECT_FALSE(loader.loading());
  }

  // A list started under a hold: nothing read, and the list under way goes
  // on.
  Shown under;
  ASSERT_TRUE(under.start(loader, query));
  ASSERT_TRUE(loader.loading());
  {
    lumeno::testing::HeldSqliteFile holder(downloadFile(), lumeno::testing::HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held());
    Shown refused;
    EXPECT_FALSE(refused.start(loader, other));
    EXPECT_EQ(lastSQLiteFailure(), SQLiteFailure::Busy);
    EXPECT_TRUE(refused.books.empty());
    EXPECT_TRUE(loader.loading()) << "the list under way was dropped for one not read";
  }
  loader.startRest();
  ASSERT_TRUE(window_.RunUntil([&] { return under.done || under.unread; }));
  EXPECT_EQ(shownKeys(under.books), shownKeys(fullRead(query)));
}

TEST_F(LibraryListLoaderTest, TheWorkerTellsOnceTheLibraryCanBeReadAgain) {
  // Counts the worker's waits on the connections its library opens.
  const dbtest::BusySleeps sleeps;
  const FW::RefPtr<Shelvane> library = Shelvane::create();
  std::mutex mutex;
  std::thread::id worker;
  LibraryListLoader loader(library, [&](std::function<void()> task) {
    {
      std::lock_guard lock(mutex);
      worker = std::this_thread::get_id();
    }
    window_.Post(std::move(task));
  });
  // A list's pages name the worker.
  loadAll(loader, shelfQuery(shelves_.firstShelfId, 0, true, 1));
  const auto workerSlept = [&] {
    std::lock_guard lock(mutex);
    return sleeps.sleptOn(worker).count() > 0;
  };
  ASSERT_FALSE(workerSlept());

  lumeno::testing::HeldSqliteFile holder(downloadFile(), lumeno::testing::HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held()) << "is sqlite3 installed?";
  int told = 0;
  loader.whenReadable([&] { ADD_FAILURE() << "a wait replaced still ran"; });
  loader.whenReadable([&] { ++told; });
  ASSERT_TRUE(lumeno::testing::waitForState(workerSlept, [] { std::this_thread::yield(); }));
  window_.RunPending();
  EXPECT_EQ(told, 0) << "told readable while the library was held";
  holder.release();
  ASSERT_TRUE(window_.RunUntil([&] { return told > 0; }));
  // A wait with the library free tells at once.
  loader.whenReadable([&] { ++told; });
  ASSERT_TRUE(window_.RunUntil([&] { return told > 1; }));
  EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace lumeno::shelfapp
