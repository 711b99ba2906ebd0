// The data object (folders, default bookshelf, user, queues) and the
// order-list queue and free-book task that run beside it.
#include "shelf/vantiro_shelf.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "db/library_files.h"
#include "platform/paths.h"
#include "shelf/auto_free_task.h"
#include "shelf/shelf_queues.h"
#include "shelf_store.h"

namespace shelf {
namespace {

namespace fs = std::filesystem;

// Calls create twice under one temporary HOME. The first call makes the folders and the default
// bookshelf and leaves its id in the static defaultBookshelfId; the second must arrive at the same
// id with still one bookshelf in the library.
TEST(VantiroShelfObject, MakesItsFoldersAndTheDefaultBookshelfOnce) {
  lumeno::testing::TemporaryHome home;
  const fs::path images = lumeno::toNativePath(VantiroShelf::getImageFolder());
  EXPECT_EQ(images, library_files::libraryFolder() / "BookImg");
  EXPECT_FALSE(fs::exists(images));  // asking for the folder creates nothing
  auto shelf = VantiroShelf::create();
  EXPECT_TRUE(fs::is_directory(images));
  EXPECT_TRUE(fs::is_directory(lumeno::toNativePath(VantiroShelf::getTempFolder())));
  EXPECT_FALSE(shelf->getUser());
  const int32_t id = VantiroShelf::defaultBookshelfId;
  ASSERT_GT(id, 0);
  EXPECT_EQ(shelf->getLibrary()->selectBookshelfByName(u"기본책장")->getId(), id);

  // Present folders and shelf: nothing made twice, nothing looked up again.
  auto second = VantiroShelf::create(false);
  EXPECT_EQ(VantiroShelf::defaultBookshelfId, id);
  EXPECT_EQ(second->getLibrary()->getBookshelfCount(), 1);
  auto user = User::create();
  user->setMemberNum(u"1000001");
  second->setUser(user);
  EXPECT_EQ(second->getUser()->getMemberNum(), u"1000001");
  // The reader's build has no book-file queue.
  auto record = BookDTO::create();
  // The record has a book number, a split number and a file type, so the refusal below cannot be
  // put down to an incomplete job.
  record->setBookNum(u"100000001");
  record->setSplitNum(u"01");
  record->setFileType(u"0");
  EXPECT_FALSE(second->addBookFileJob(BookFileJob::create(record, nullptr)));
}

TEST(VantiroShelfObject, AnExistingDefaultBookshelfIsTakenOver) {
  lumeno::testing::TemporaryHome home;
  {
    // The other bookshelf goes in first, so the default one gets row id 2. If create matched on
    // anything but the name it would pick 1, and if it made a new one the count would be 3.
    auto library = Shelvane::create();
    auto other = BookshelfDTO::create();
    other->setName(u"다른 책장");
    library->insertBookshelf(other.get());
    auto existing = BookshelfDTO::create();
    existing->setName(u"기본책장");
    library->insertBookshelf(existing.get());
  }
  auto shelf = VantiroShelf::create(false);
  EXPECT_EQ(VantiroShelf::defaultBookshelfId, 2);
  EXPECT_EQ(shelf->getLibrary()->getBookshelfCount(), 2);
}

TEST(BookFileQueueJobs, RefusesIncompleteAndDuplicateJobs) {
  lumeno::testing::TemporaryHome home;
  BookFileQueue queue;
  queue.setFolder(lumeno::fromNativePath(home.path()));
  auto record = [](const char16_t* bookNum, const char16_t* serialNum, const char16_t* splitNum,
                   const char16_t* fileType) {
    auto book = BookDTO::create();
    book->setBookNum(bookNum);
    book->setSerialNum(serialNum);
    book->setSplitNum(splitNum);
    book->setFileType(fileType);
    return book;
  };
  // Each job lacks one thing: the job itself, its record, both the book and serial number, the
  // split number, and the file type. All are turned down at addJob, so the test needs no store.
  EXPECT_FALSE(queue.addJob({}));
  EXPECT_FALSE(queue.addJob(BookFileJob::create({}, nullptr)));
  EXPECT_FALSE(queue.addJob(BookFileJob::create(record(u"", u"", u"01", u"0"), nullptr)));
  EXPECT_FALSE(queue.addJob(BookFileJob::create(record(u"100000001", u"", u"", u"0"), nullptr)));
  EXPECT_FALSE(queue.addJob(BookFileJob::create(record(u"100000001", u"", u"01", u""), nullptr)));
}

// Holds the download it reports on at its start until the test lets it go.
class HeldStart : public DownloadCallBack {
 public:
  // Runs on the queue's worker while the test thread goes on. The wait gives up the mutex, so
  // release() can take it, and the predicate lets the worker straight through if the release came
  // first.
  bool onStart(int32_t) override {
    std::unique_lock lock(mutex_);
    started_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
    return false;
  }
  // started_ stays set, so this returns at once when the download began before the call.
  void waitStarted() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  // One condition variable carries both signals, "started" and "released", so each side notifies
  // all and checks its own flag.
  std::condition_variable changed_;
  bool started_ = false;
  bool released_ = false;
};

TEST(BookFileQueueJobs, QueuesABookFileOnceWhileAnotherDownloads) {
  tests::ShelfStore store;
  // Declared before the queue and therefore destroyed after it: the running job holds a plain
  // pointer to this callback.
  HeldStart held;
  BookFileQueue queue;
  queue.setFolder(lumeno::fromNativePath(store.home()));
  auto volume = [](const char16_t* bookNum, const char16_t* splitNum) {
    auto entry = SeriesDTO::create();  // series entries all answer the book row id 0
    entry->setUserNum(u"1000001");
    entry->setBookNum(bookNum);
    entry->setSplitNum(splitNum);
    entry->setFileType(u"A");
    return FW::RefPtr<BookDTO>(entry);
  };
  EXPECT_TRUE(queue.addJob(BookFileJob::create(volume(u"100000011", u"01"), &held)));
  // From here the first job is out of the waiting list and parked in onStart, so the following
  // adds are compared with waiting jobs only.
  held.waitStarted();
  EXPECT_TRUE(queue.addJob(BookFileJob::create(volume(u"100000012", u"02"), nullptr)));
  EXPECT_FALSE(queue.addJob(BookFileJob::create(volume(u"100000012", u"02"), nullptr)));
  // The one waiting job is 100000012, whose row id is 0 as well. Accepting this job shows that
  // equal row ids alone do not make a duplicate.
  EXPECT_TRUE(queue.addJob(BookFileJob::create(volume(u"100000011", u"01"), nullptr)));  // the first one runs already
  // Has to come before the queue leaves scope, because the worker is still parked in onStart and
  // that wait ends only with this call.
  held.release();
}

TEST(OrderQueueQueries, RunsTheFileListTheQueryNamesAndCallsItsCompletion) {
  tests::ShelfStore store;
  // The completions capture these by reference, so they are declared ahead of the queue and
  // outlive it.
  std::mutex mutex;
  std::condition_variable done;
  std::vector<size_t> sizes;
  OrderQueue queue;
  auto makeQuery = [&] {
    auto query = OrderQuery::create();
    query->memberNum = u"1000001";
    query->item = u"all";
    query->completion = [&](OrderQuery& finished) {
      std::lock_guard lock(mutex);
      // A query that ends without a list is recorded as 0, so a failure shows up in the sizes
      // instead of leaving the test waiting.
      sizes.push_back(finished.result ? finished.result->size() : 0);
      done.notify_all();
    };
    return query;
  };
  auto serialAndBook = makeQuery();
  serialAndBook->serialNum = u"se0001";
  serialAndBook->bookNum = u"100000001";
  auto page = makeQuery();
  // Both ends of the row range count: rows 1 to 4 are the four files expected below.
  page->firstRow = 1;
  page->lastRow = 4;
  queue.addQuery(serialAndBook);
  queue.addQuery(page);
  {
    std::unique_lock lock(mutex);
    // Waits for the count, not for a single wake-up, since one completion may have run before this
    // thread starts waiting.
    done.wait(lock, [&] { return sizes.size() == 2; });
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{3, 4}));  // the serial's files, then the page
  // Two queries ran but this route was asked once, so the query naming a serial and a book must
  // have been answered through another route.
  EXPECT_EQ(store.requestsOf("shelf.file_list").size(), 1u);
}

TEST(AutoFreeBooks, AddsTheFreeBooksOnceAndTellsTheWindowEachTime) {
  tests::ShelfStore store;
  auto shelf = VantiroShelf::create(false);
  int told = 0;
  for (int run = 0; run < 2; ++run) {
    // written is added as 0 or 1, so the total of 2 below means both runs reported success, even
    // though the second found the book already there.
    AutoFreeTask task(shelf, [&](bool written, SQLiteFailure) { told += written; });
    task.start();
    // Lets the request finish. Leaving the scope without it would cancel the request, and the
    // window would not be told.
    task.join();
  }
  EXPECT_EQ(told, 2);
  auto free = shelf->getLibrary()->selectBookByBookFile(u"100000021", u"01", u"A");
  ASSERT_TRUE(free);
  // defaultBookshelfId is atomic; load() hands the comparison a plain value.
  EXPECT_EQ(free->getBookshelfId(), VantiroShelf::defaultBookshelfId.load());
  EXPECT_EQ(shelf->getLibrary()->getAllBookCount(), 1);
}

}  // namespace
}  // namespace shelf
