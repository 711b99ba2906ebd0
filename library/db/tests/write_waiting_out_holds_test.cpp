// A write waiting out a real sqlite3 process's hold in short tries: the
// stop asked by its owner ends the try's own wait, not only the tries after
// it, whether it came before the write met the hold or during its wait.
// The sleeps counted are those SQLite asked, not the clock: none follows
// the stop's asking.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "db/sqlite.h"
#include "db/write_waiting_out_holds.h"
#include "db_test_support.h"
#include "db_testing/busy_sleeps.h"
#include "testing/held_sqlite_file.h"
#include "testing/state_wait.h"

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

// This thread and those it starts share one core with busy neighbours, as
// on a loaded machine: a thread woken by a lock let go runs late.
class OneBusyCore {
 public:
  OneBusyCore() {
    pthread_getaffinity_np(pthread_self(), sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &before_)) continue;
      CPU_SET(cpu, &one);
      break;
    }
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    for (int i = 0; i < 4; ++i)
      neighbours_.emplace_back([this] {
        while (!done_) {
        }
      });
  }
  ~OneBusyCore() {
    done_ = true;
    for (std::thread& neighbour : neighbours_) neighbour.join();
    pthread_setaffinity_np(pthread_self(), sizeof before_, &before_);
  }

 private:
  cpu_set_t before_;
  std::atomic<bool> done_ = false;
  std::vector<std::thread> neighbours_;
};

// Each try holds its file's lock of this process while it waits on the
// hold, as every library operation does.  Another thread's operation on
// the same file is let in between the tries, even on one busy core: the
// tries end as soon as it got in, not when the hold's time-out ran out.
TEST(WriteWaitingOutHolds, AnotherThreadsOperationOnTheFileGetsInBetweenTheTries) {
  lumeno::testing::ScratchFolder scratch;
  const std::u16string path = dbtest::databasePath(scratch);
  {
    dbtest::Inspect made(path);
    ASSERT_TRUE(made.db->execSQL(u"create table t (name text)"));
  }
  auto db = SQLiteDatabase::create(path);
  ASSERT_TRUE(db->open());
  lumeno::testing::HeldSqliteFile holder(lumeno::toNativePath(path), lumeno::testing::HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held()) << "is sqlite3 installed?";
  const OneBusyCore core;
  std::recursive_mutex operation;
  std::atomic<bool> trying = false;
  std::atomic<bool> gotIn = false;
  bool endedByTheOther = false;
  std::thread tries([&] {
    writeWaitingOutHolds(
        [&] {
          const std::lock_guard hold(operation);
          trying = true;
          return db->execSQL(u"insert into t values ('kept')");
        },
        [&] { return gotIn.load(); });
    endedByTheOther = gotIn;
  });
  ASSERT_TRUE(lumeno::testing::waitForState([&] { return trying.load(); }, [] { std::this_thread::yield(); }));
  {
    const std::lock_guard hold(operation);
    gotIn = true;
  }
  tries.join();
  EXPECT_TRUE(endedByTheOther) << "the other operation got in only once the tries gave up";
  db->close();
}

}  // namespace
