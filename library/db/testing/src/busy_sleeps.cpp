// The file layer that adds up SQLite's busy sleeps per thread
// (busy_sleeps.h).
#include "db_testing/busy_sleeps.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "db/sqlite.h"

namespace dbtest {
namespace {

sqlite3_vfs* realVfs = nullptr;
// Static because SQLite keeps the pointer it is given at registration, and connections go on using
// it.
sqlite3_vfs countingVfs;
std::mutex sleptMutex;
std::map<std::thread::id, std::chrono::microseconds> slept;

int countedSleep(sqlite3_vfs*, int microseconds) {
  {
    // Held for the addition only, so that threads can sleep at the same time.
    std::lock_guard lock(sleptMutex);
    slept[std::this_thread::get_id()] += std::chrono::microseconds(microseconds);
  }
  return realVfs->xSleep(realVfs, microseconds);
}

}  // namespace

BusySleeps::BusySleeps() {
  slept.clear();
  realVfs = sqlite3_vfs_find(nullptr);
  // The copy keeps the default layer's own functions for opening files and the rest; only the
  // sleep is replaced.
  countingVfs = *realVfs;
  countingVfs.zName = "counting-sleeps";
  countingVfs.pNext = nullptr;
  countingVfs.xSleep = countedSleep;
  // The 1 makes this the default layer, which connections naming no layer of their own get.
  sqlite3_vfs_register(&countingVfs, 1);
}

BusySleeps::~BusySleeps() {
  sqlite3_vfs_register(realVfs, 1);
  sqlite3_vfs_unregister(&countingVfs);
}

std::chrono::milliseconds BusySleeps::sleptOn(std::thread::id thread) const {
  std::lock_guard lock(sleptMutex);
  const auto found = slept.find(thread);
  // Rounds down: 1999 microseconds read as 1 ms.
  return found == slept.end() ? std::chrono::milliseconds(0)
                              : std::chrono::duration_cast<std::chrono::milliseconds>(found->second);
}

std::chrono::milliseconds BusySleeps::allowedForAWindowThread() const {
  // Waits past the first are a full memory plus their own wait apart.
  const int64_t elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - madeAt_).count();
  // With memory M and wait W, n waits take at least nW + (n-1)M, which is n(M+W) - M; adding M
  // before dividing gives n back. A second wait thus counts from M + 2W elapsed, and the first is
  // allowed from the start.
  const int64_t waits = std::max<int64_t>(
      1, (elapsedMs + BusyWait::kHeldMemoryMs) / (BusyWait::kHeldMemoryMs + BusyWait::kWindowWaitMs));
  return std::chrono::milliseconds(waits * BusyWait::kWindowWaitMs);
}

}  // namespace dbtest
