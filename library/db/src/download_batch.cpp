// A batch of download.db, and how any of its operations waits out another
// program's hold with the lock between programs let go; see
// DownloadDAO::waitingOutHolds.
#include <chrono>
#include <thread>

#include "db/download_dao.h"
#include "db/sqlite.h"

namespace {

using Clock = std::chrono::steady_clock;

// The pause before the next try when the write lock was free but the try
// met a hold all the same (another program reading as it committed):
// SQLite's own busy wait sleeps in steps of this size.
constexpr std::chrono::milliseconds kPause{10};

int msLeftUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

bool DownloadDAO::runBatch(const std::function<bool()>& body, SQLiteDatabase::Lock transactionLock) {
  return waitingOutHolds([&] { return Sqlite3Help::runBatch(body, transactionLock); });
}

bool DownloadDAO::waitOutHold(HoldWait& wait) {
  if (!wait.deadline) {
    wait.deadline = Clock::now() + std::chrono::milliseconds(allowedWaitMs());
  } else {
    if (wait.lockWasFree) std::this_thread::sleep_for(kPause);
    if (Clock::now() >= *wait.deadline) return false;
  }
  // Made even with no time left, so a hold that outlasts this thread's wait
  // is remembered as its statements would remember it.
  wait.lockWasFree = waitUntilWritable(msLeftUntil(*wait.deadline));
  return wait.lockWasFree;
}
