// The library's close and the program's end while other programs hold what
// the kept note changes' thread needs: a real sqlite3 process holds the
// notes file, so a memo is kept, and a program of its own holds the
// library's download-list lock, as another program's statement holds it
// while it waits out that hold, so the thread's look for the memo waits.
// Neither the close nor the end waits for them, nor does an end asked while
// the library opens under another program's hold.  The end is the
// process's last word to the library, so these tests have a program of
// their own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "db/download_dao.h"
#include "db_testing/busy_sleeps.h"
#include "local_library.h"
#include "platform/sync.h"
#include "testing/held_sqlite_file.h"

namespace {

using lumeno::testing::HeldSqliteFile;
using lumeno::testing::waitForState;
using namespace shelvane_tests;

constexpr char16_t kBook[] = u"223456789";
constexpr char kLockHolder[] = "LibraryLockHolder.DISABLED_HoldsTheDownloadListLock";

// The other program: holds the download list's lock until it is killed.
TEST(LibraryLockHolder, DISABLED_HoldsTheDownloadListLock) {
  lumeno::NamedMutex downloads(DownloadDAO::kMutexName);
  downloads.lock();
  GiveSignal("locked");
  for (;;) pause();
}

// Runs `call` on a thread of its own and answers whether it returned while
// the holders still hold (they let go only after this answer); the thread
// is joined once they have let go either way.
class CallUnderHold {
 public:
  explicit CallUnderHold(std::function<void()> call)
      : thread_([this, call = std::move(call)] {
          call();
          returned_ = true;
        }) {}
  ~CallUnderHold() { thread_.join(); }
  bool returned() {
    return waitForState([&] { return returned_.load(); },
                        [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
  }

 private:
  std::atomic<bool> returned_ = false;
  std::thread thread_;
};

TEST(CloseUnderHold, NeitherTheCloseNorTheEndWaitsForAnotherProgramsHold) {
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  ShelvaneReadInfo marked = note(2, 500, 520);
  ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &marked), 1);

  auto notesHolder = std::make_unique<HeldSqliteFile>(notesFile(), HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(notesHolder->held());
  const pid_t lockHolder = RunProgram(kLockHolder);
  ASSERT_TRUE(AwaitSignal("locked"));
  ShelvaneReadInfo memo = marked;
  setText(memo.memo, u"붙잡힌 동안");
  ASSERT_EQ(table->updateMemo(table, kBook, kSplit, kType, &memo), 1);  // kept

  bool closed = false;
  bool ended = false;
  {
    CallUnderHold close([&] { table->release(table); });
    closed = close.returned();
    if (closed) {
      CallUnderHold end([] { Shelvane_endCloseUploads(0); });
      ended = end.returned();
      if (!ended) kill(lockHolder, SIGKILL);
    } else {
      kill(lockHolder, SIGKILL);
    }
  }
  EXPECT_TRUE(closed);
  EXPECT_TRUE(ended);
  kill(lockHolder, SIGKILL);
  waitpid(lockHolder, nullptr, 0);
  notesHolder->release();
  // What was not written stays kept for the next program.
  EXPECT_GT(std::filesystem::file_size(keptChangesFile()), 0u);
}

// An opening made on a thread its program joins as it ends: the end asked
// while a real sqlite3 process holds the notes file ends the opening's wait
// for the hold at once, whether it came before the opening met the hold or
// during its wait.  The sleeps counted are those SQLite asked, not the
// clock: none follows the end's asking.
class EndDuringAnOpening : public ::testing::TestWithParam<int> {};

TEST_P(EndDuringAnOpening, EndsTheOpeningsWaitForAnotherProgramsHold) {
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* first = Shelvane_new();  // the library's files, with their schemas
  ASSERT_NE(first, nullptr);
  first->release(first);
  HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held());

  const dbtest::BusySleeps sleeps;
  struct End {
    const dbtest::BusySleeps& sleeps;
    std::chrono::milliseconds askedAfter;
    std::chrono::milliseconds sleptWhenAsked{-1};
  } end{sleeps, std::chrono::milliseconds(GetParam())};
  Shelvane_Tag* table = Shelvane_newUnless(
      [](void* context) {
        End& end = *static_cast<End*>(context);
        const std::chrono::milliseconds slept = end.sleeps.sleptOn(std::this_thread::get_id());
        if (slept < end.askedAfter) return 0;
        if (end.sleptWhenAsked.count() < 0) end.sleptWhenAsked = slept;
        return 1;
      },
      &end);
  ASSERT_NE(table, nullptr);
  ASSERT_GE(end.sleptWhenAsked.count(), 0) << "the opening's wait never asked for the end";
  EXPECT_EQ(sleeps.sleptOn(std::this_thread::get_id()), end.sleptWhenAsked);
  EXPECT_LT(end.sleptWhenAsked.count(), BusyWait::kWindowWaitMs);
  table->release(table);
  Shelvane_endCloseUploads(0);
}

// Asked before the opening met the hold, and after its first sleep.
INSTANTIATE_TEST_SUITE_P(BeforeAndDuringTheWait, EndDuringAnOpening, ::testing::Values(0, 1));

}  // namespace
