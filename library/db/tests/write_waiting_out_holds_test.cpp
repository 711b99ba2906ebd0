// A write waiting out a real sqlite3 process's hold in short tries: the
// stop asked by its owner ends the try's own wait, not only the tries after
// it, whether it came before the write met the hold or during its wait.
// The sleeps counted are those SQLite asked, not the clock: none follows
// the stop's asking.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "db/sqlite.h"
#include "db/write_waiting_out_holds.h"
#include "db_test_support.h"
#include "db_testing/busy_sleeps.h"
#include "testing/held_sqlite_file.h"

namespace {

class WriteWaitingOutHolds : public ::testing::TestWithParam<int> {};

TEST_P(WriteWaitingOutHolds, AStopEndsTheWaitOfTheTryUnderWay) {
  lumeno::testing::ScratchFolder scratch;
  const std::u16string path = dbtest::databasePath(scratch);
  {
    dbtest::Inspect made(path);
    ASSERT_TRUE(made.db->execSQL(u"create table t (name text)"));
  }
  const dbtest::BusySleeps sleeps;
  auto db = SQLiteDatabase::create(path);
  ASSERT_TRUE(db->open());
  lumeno::testing::HeldSqliteFile holder(lumeno::toNativePath(path), lumeno::testing::HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held()) << "is sqlite3 installed?";
  const std::chrono::milliseconds askedAfter(GetParam());
  std::chrono::milliseconds sleptWhenAsked(-1);
  bool inTheTry = false;
  bool askedInTheTry = false;
  const auto slept = [&] { return sleeps.sleptOn(std::this_thread::get_id()); };
  const bool written = writeWaitingOutHolds(
      [&] {
        inTheTry = true;
        const bool done = db->execSQL(u"insert into t values ('kept')");
        inTheTry = false;
        return done;
      },
      [&] {
        if (slept() < askedAfter) return false;
        if (sleptWhenAsked.count() < 0) {
          sleptWhenAsked = slept();
          askedInTheTry = inTheTry;
        }
        return true;
      });
  EXPECT_FALSE(written);
  EXPECT_EQ(lastSQLiteFailure(), SQLiteFailure::Busy);
  ASSERT_GE(sleptWhenAsked.count(), 0) << "the write never asked for the stop";
  EXPECT_TRUE(askedInTheTry) << "the try waited out its wait before the stop was asked";
  EXPECT_EQ(slept(), sleptWhenAsked) << "the try waited on after the stop was asked";
  if (askedAfter.count() == 0) EXPECT_EQ(slept().count(), 0) << "a stop asked before the hold was met waited";
  db->close();
}

// Asked before the write met the hold, and after its first sleep.
INSTANTIATE_TEST_SUITE_P(BeforeAndDuringTheWait, WriteWaitingOutHolds, ::testing::Values(0, 1));

}  // namespace
