// Threads sharing counted objects and data-access objects in one process.
// Built as its own executable so ThreadSanitizer checks it too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "db/bookshelf.h"
#include "db/download_dao.h"
#include "db/readinfo.h"
#include "db_test_support.h"

namespace {

constexpr int kThreads = 4;

// Adds one to a counter outside the object when it is destroyed, so a test can tell a leak (too
// few) from a double release (too many).
class Counted : public FW::RefCounted<Counted> {
 public:
  explicit Counted(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
  ~Counted() override { destroyed_->fetch_add(1); }
  int value = 42;

 private:
  std::atomic<int>* destroyed_;
};

// Starts kThreads threads, each given its own number from 0, and returns once all have ended, so
// what body captures by reference outlives them.
void runThreads(auto&& body) {
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) threads.emplace_back(body, thread);
  for (auto& thread : threads) thread.join();
}

TEST(Concurrency, SharedHoldersDestroyTheObjectExactlyOnce) {
  std::atomic<int> destroyed{0};
  for (int round = 0; round < 50; ++round) {
    auto shared = FW::RefPtr<Counted>::adopt(new Counted(&destroyed));
    std::vector<FW::RefPtr<Counted>> perThread(kThreads, shared);
    // Without this the test's own reference would keep the object alive past the threads. With it,
    // the last release happens in whichever thread finishes last.
    shared.clear();
    runThreads([&](int thread) {
      FW::RefPtr<Counted> mine;
      // The thread takes over the reference of its own slot. The vector is still alive at the
      // check below, so a slot that kept its reference would hold the count back.
      perThread[thread].detach(mine);
      for (int i = 0; i < 1000; ++i) {
        FW::RefPtr<Counted> copy(mine);
        EXPECT_EQ(copy->value, 42);
      }
    });
    // One object is made in each round, so after round 0 the count is 1 and after the last one 50.
    EXPECT_EQ(destroyed.load(), round + 1);
  }
}

TEST(Concurrency, ThreadsShareOneBookshelfDAO) {
  lumeno::testing::ScratchFolder scratch;
  auto dao = BookshelfDAO::create(dbtest::databasePath(scratch, u"bookshelf.db"));
  runThreads([&](int thread) {
    for (int i = 0; i < 25; ++i) {
      auto shelf = BookshelfDTO::create();
      // Thread and turn are both in the name, as in "shelf Ca" for thread 2 and turn 0, because a
      // repeated shelf name is refused.
      shelf->setName(u"shelf " + std::u16string(1, char16_t(u'A' + thread)) + std::u16string(1, char16_t(u'a' + i)));
      shelf->setSort(i + 1);
      EXPECT_TRUE(dao->insertBookshelf(shelf.get()));
      EXPECT_TRUE(dao->selectBookshelfById(shelf->getId()));
      // Other threads insert meanwhile, so only a lower bound holds: this thread's own i + 1 rows.
      EXPECT_GE(dao->getBookshelfCount(), i + 1);
    }
  });
  EXPECT_EQ(dao->getBookshelfCount(), kThreads * 25);
}

TEST(Concurrency, ThreadsShareAReadInfoDAOAndOthersUseTheirOwn) {
  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder scratch;
  const auto path = dbtest::databasePath(scratch, u"readinfo.db");
  auto shared = ReadInfoDAO::create(path);
  runThreads([&](int thread) {
    // Half the threads share one object, the others each make their own on
    // the same file, as the shelf and the reader's module do.
    auto dao = thread % 2 ? ReadInfoDAO::create(path) : shared;
    for (int i = 0; i < 25; ++i) {
      DTOList<ReadInfoDTO> batch;
      for (int j = 0; j < 2; ++j) {
        auto record = ReadInfoDTO::create();
        record->setDownloadId(thread + 1);
        record->setBookNum(u"B1");
        record->setSplitNum(u"001");
        record->setFileType(u"0");
        record->setInfoType(ReadInfoDTO::kHighlight);
        // Turn i takes positions 2i and 2i + 1, so each thread marks 0 to 49 without a repeat.
        record->setMarkPosition(i * 2 + j);
        batch.push_back(record);
      }
      EXPECT_TRUE(dao->insertReadInfoList(batch));
      EXPECT_TRUE(dao->updateColor(batch[0]->getId(), thread, library_files::ChangeOrder::now()));
      EXPECT_TRUE(dao->selectHighlightsByDownloadId(thread + 1));
    }
  });
  // The threads differ in download id but share one book file, so a single query sees all their
  // rows: 4 threads times 25 turns times 2 records make 200.
  auto all = shared->selectByBookFile(u"B1", u"001", u"0");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), size_t{kThreads * 50});
}

// Even threads use one shared object and odd ones their own on the same file. Each thread has its
// own member number, so text from another thread's use of the cipher would show as a mismatch.
TEST(Concurrency, ThreadsShareADownloadDAOAndItsColumnCipher) {
  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder scratch;
  const auto path = dbtest::databasePath(scratch, u"download.db");
  auto shared = DownloadDAO::create(path);
  runThreads([&](int thread) {
    auto dao = thread % 2 ? DownloadDAO::create(path) : shared;
    const std::u16string member = u"member-" + std::u16string(1, char16_t(u'0' + thread));
    for (int i = 0; i < 25; ++i) {
      auto record = DownloadDTO::create();
      record->setServiceType(1);
      record->setUserNum(member);
      // Thread 2 uses 2001 to 2025; with 25 turns the ranges of two threads never meet.
      record->setOrderNum(thread * 1000 + i + 1);
      record->setBookNum(u"B00000001");
      // A failed ASSERT here leaves only this thread's body; the other threads run on.
      ASSERT_TRUE(dao->insertDownload(record.get()));
      auto read = dao->selectDownload(record->getId());
      ASSERT_TRUE(read);
      EXPECT_EQ(read->getUserNum(), member);
      EXPECT_EQ(read->getOrderNum(), thread * 1000 + i + 1);
      EXPECT_EQ(dao->decipherFromText(dao->encipherToText(member)), member);
    }
  });
}

}  // namespace
