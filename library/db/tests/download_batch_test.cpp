// An operation of the download list that meets a real sqlite3 process's
// hold (a batch or a single write under a write transaction or a read one
// that keeps it from committing, a read under an exclusive one) waits for
// it with the lock between programs let go: another user of that lock
// takes it while the operation still waits, and once the hold ends the
// operation is done, its rows written once however many times it was
// tried.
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

// An operation of the list, and whether it did its work: a batch, a
// single write and a read, each met by the hold that keeps it waiting.
struct Case {
  const char* name;
  HeldSqliteFile::Hold hold;
  bool (*operation)(DownloadDAO& dao);
  // Rows of table download once the hold ended: the one made before the
  // hold, and the one the operation writes.
  int32_t rowsAfter;
};

FW::RefPtr<DownloadDTO> newRow() {
  auto row = DownloadDTO::create();
  row->setServiceType(1);
  row->setBookNum(u"100000031");
  return row;
}

bool insertInABatch(DownloadDAO& dao) {
  return dao.runBatch([&] { return dao.insertDownload(newRow().get()); });
}
bool insertAlone(DownloadDAO& dao) { return dao.insertDownload(newRow().get()); }
bool readTheRowMadeBefore(DownloadDAO& dao) { return static_cast<bool>(dao.selectDownload(1)); }

class DownloadOperationUnderHold : public ::testing::TestWithParam<Case> {};

TEST_P(DownloadOperationUnderHold, WaitsWithTheLockLetGoAndIsDoneOnceTheHoldEnds) {
  const Case& c = GetParam();
  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder scratch;
  const std::u16string path = dbtest::databasePath(scratch, u"download.db");
  FW::RefPtr<DownloadDAO> dao = DownloadDAO::create(path);
  ASSERT_TRUE(dao->insertDownload(newRow().get()));
  std::optional<HeldSqliteFile> holder(std::in_place, lumeno::toNativePath(path), c.hold);
  ASSERT_TRUE(holder->held());

  std::atomic<bool> metTheHold = false;
  std::atomic<bool> ended = false;
  bool done = false;
  std::thread operation([&] {
    const BusyWait::EndedWhen tellsItsWait([&] {
      metTheHold = true;
      return false;
    });
    done = c.operation(*dao);
    ended = true;
  });
  ASSERT_TRUE(lumeno::testing::waitForState([&] { return metTheHold.load(); },
                                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }));
  {
    // Another user of the list's lock between programs gets it meanwhile.
    lumeno::NamedMutex lock(DownloadDAO::kMutexName);
    std::lock_guard taken(lock);
    EXPECT_FALSE(ended) << "the operation ended before the lock was let go";
  }
  holder.reset();
  operation.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(dbtest::Inspect(path).number(u"select count(*) from download"), c.rowsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, DownloadOperationUnderHold,
    ::testing::Values(Case{"BatchUnderAWriteHold", HeldSqliteFile::Hold::Immediate, insertInABatch, 2},
                      Case{"BatchUnderAReadHold", HeldSqliteFile::Hold::Read, insertInABatch, 2},
                      Case{"WriteUnderAWriteHold", HeldSqliteFile::Hold::Immediate, insertAlone, 2},
                      Case{"ReadUnderAnExclusiveHold", HeldSqliteFile::Hold::Exclusive, readTheRowMadeBefore, 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
