// A batch of download.db that waits for other programs' holds with the
// lock between programs let go; see DownloadDAO::runBatchWaitingUnlocked.
#include <chrono>
#include <thread>

#include "db/download_dao.h"
#include "db/sqlite.h"

namespace {

using Clock = std::chrono::steady_clock;

// The pause before the next try when the write lock was free but the batch
// met a hold all the same (another program reading as it committed):
// SQLite's own busy wait sleeps in steps of this size.
constexpr std::chrono::milliseconds kPause{10};

int msLeftUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

bool DownloadDAO::runBatchWaitingUnlocked(const std::function<bool()>& body) {
  if (inBatch()) return runBatch(body);
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::milliseconds(allowedWaitMs());
  for (;;) {
    const bool writable = waitUntilWritable(msLeftUntil(deadline));
    forgetSQLiteFailure();
    {
      // Under the lock nothing waits for another program: a hold fails
      // the try at once.
      std::lock_guard lock(mutex_);
      const BusyWait noWait(0, BusyWait::HeldMemory::Ignored);
      if (Sqlite3Help::runBatch(body)) return true;
    }
    if (!writable || lastSQLiteFailure() != SQLiteFailure::Busy || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPause);
  }
}
