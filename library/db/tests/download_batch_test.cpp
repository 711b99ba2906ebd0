// A batch of the download list that meets a real sqlite3 process's hold
// (a write transaction, or a read one that keeps the batch from committing)
// waits for it with the lock between programs let go: another user of that
// lock takes it while the batch still waits, and once the hold ends the
// batch commits its rows once, however many times it was tried.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "db/download_dao.h"
#include "db/sqlite.h"
#include "db_test_support.h"
#include "platform/sync.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace {

using lumeno::testing::HeldSqliteFile;

class DownloadBatchUnderHold : public ::testing::TestWithParam<HeldSqliteFile::Hold> {};

TEST_P(DownloadBatchUnderHold, WaitsWithTheLockLetGoAndCommitsOnceTheHoldEnds) {
  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder scratch;
  const std::u16string path = dbtest::databasePath(scratch, u"download.db");
  FW::RefPtr<DownloadDAO> dao = DownloadDAO::create(path);
  std::optional<HeldSqliteFile> holder(std::in_place, lumeno::toNativePath(path), GetParam());
  ASSERT_TRUE(holder->held());

  std::atomic<bool> metTheHold = false;
  std::atomic<bool> ended = false;
  bool committed = false;
  std::thread batch([&] {
    const BusyWait::EndedWhen tellsItsWait([&] {
      metTheHold = true;
      return false;
    });
    committed = dao->runBatchWaitingUnlocked([&] {
      auto row = DownloadDTO::create();
      row->setServiceType(1);
      row->setBookNum(u"100000031");
      return dao->insertDownload(row.get());
    });
    ended = true;
  });
  ASSERT_TRUE(lumeno::testing::waitForState([&] { return metTheHold.load(); },
                                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }));
  {
    // Another user of the list's lock between programs gets it meanwhile.
    lumeno::NamedMutex lock(DownloadDAO::kMutexName);
    std::lock_guard taken(lock);
    EXPECT_FALSE(ended) << "the batch ended before the lock was let go";
  }
  holder.reset();
  batch.join();
  EXPECT_TRUE(committed);
  EXPECT_EQ(dbtest::Inspect(path).number(u"select count(*) from download"), 1);
}

INSTANTIATE_TEST_SUITE_P(Holds, DownloadBatchUnderHold,
                         ::testing::Values(HeldSqliteFile::Hold::Immediate, HeldSqliteFile::Hold::Read),
                         [](const ::testing::TestParamInfo<HeldSqliteFile::Hold>& info) {
                           return info.param == HeldSqliteFile::Hold::Read ? "Read" : "Write";
                         });

}  // namespace
