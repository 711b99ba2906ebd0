// How long this thread's statements wait for another connection's lock
// (BusyWait in sqlite.h), with the files this process found held a moment
// ago.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "db/sqlite.h"

namespace {

using Clock = std::chrono::steady_clock;

// No scope: the connection's full time-out.
constexpr int kNoScope = -1;
thread_local int scopedWaitMs = kNoScope;
thread_local BusyWait::HeldMemory scopedMemory = BusyWait::HeldMemory::Used;
thread_local const BusyWait::EndedWhen* scopedEnd = nullptr;

// Which files were found held is the process's: the window's thread, the
// open's thread and the note workers each ask the same file, and a hold one
// of them waited out is the hold the others would wait out too.  A process
// opens a handful of files (the library has three): the oldest finding goes
// when a ninth file is found held.
constexpr size_t kHeldFilesKept = 8;
struct HeldFile {
  std::string name;
  Clock::time_point seenAt;
};
std::mutex heldMutex;
std::vector<HeldFile> heldFiles;
// Read without the mutex, so statements on free files pay nothing.
std::atomic<size_t> heldCount{0};

// The file a connection reads, as SQLite names it (the full path), so a
// file is one entry however its connections were opened.
const char* fileOf(sqlite3* db) {
  const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
  return name ? name : "";
}

std::vector<HeldFile>::iterator findHeld(const char* name) {
  return std::find_if(heldFiles.begin(), heldFiles.end(), [&](const HeldFile& held) { return held.name == name; });
}

bool isHeld(int code) { return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED; }

// SQLite's busy time-out whose sleeps end at a stop: steps short enough
// for a stop to be felt within one.  The wait is the handler's context.
// Called on the thread of the statement waiting, which gave the connection
// this handler just before it.
int endableBusyWait(void* context, int tries) {
  if (scopedEnd && scopedEnd->stopped()) return 0;
  const int waitMs = static_cast<int>(reinterpret_cast<intptr_t>(context));
  constexpr int kStepMs = 10;
  const int slept = tries * kStepMs;
  if (slept >= waitMs) return 0;
  sqlite3_sleep(std::min(kStepMs, waitMs - slept));
  return 1;
}

}  // namespace

BusyWait::BusyWait(int waitMs, HeldMemory memory) : previous_(scopedWaitMs), previousMemory_(scopedMemory) {
  scopedWaitMs = waitMs;
  scopedMemory = memory;
}

BusyWait::~BusyWait() {
  scopedWaitMs = previous_;
  scopedMemory = previousMemory_;
}

int BusyWait::current(sqlite3* db) {
  if (scopedWaitMs == kNoScope) return SQLiteDatabase::kBusyTimeoutMs;
  // The file was found held a moment ago: it still is, most likely, and
  // the person has waited once already.
  if (scopedMemory == HeldMemory::Ignored || heldCount.load(std::memory_order_relaxed) == 0) return scopedWaitMs;
  std::lock_guard lock(heldMutex);
  const auto held = findHeld(fileOf(db));
  if (held != heldFiles.end() && Clock::now() - held->seenAt < std::chrono::milliseconds(kHeldMemoryMs)) return 0;
  return scopedWaitMs;
}

void BusyWait::set(sqlite3* db, int waitMs) {
  if (scopedEnd) {
    sqlite3_busy_handler(db, endableBusyWait, reinterpret_cast<void*>(static_cast<intptr_t>(waitMs)));
  } else {
    sqlite3_busy_timeout(db, waitMs);
  }
}

bool BusyWait::endable() { return scopedEnd != nullptr; }

BusyWait::EndedWhen::EndedWhen(std::function<bool()> stopped) : stopped_(std::move(stopped)), previous_(scopedEnd) {
  scopedEnd = this;
}

BusyWait::EndedWhen::~EndedWhen() { scopedEnd = previous_; }

void BusyWait::noteHeld(sqlite3* db) {
  // Only a wait meant for the person tells the others a hold is worth no
  // wait: a thread's own short tries would leave them failing a hold they
  // would have waited out.
  if (scopedWaitMs == kNoScope || scopedMemory == HeldMemory::Ignored) return;
  std::lock_guard lock(heldMutex);
  const char* name = fileOf(db);
  if (const auto held = findHeld(name); held != heldFiles.end()) {
    held->seenAt = Clock::now();
    return;
  }
  if (heldFiles.size() == kHeldFilesKept) heldFiles.erase(heldFiles.begin());
  heldFiles.push_back({name, Clock::now()});
  heldCount.store(heldFiles.size(), std::memory_order_relaxed);
}

void BusyWait::noteFree(sqlite3* db) {
  if (heldCount.load(std::memory_order_relaxed) == 0) return;
  std::lock_guard lock(heldMutex);
  if (const auto held = findHeld(fileOf(db)); held != heldFiles.end()) heldFiles.erase(held);
  heldCount.store(heldFiles.size(), std::memory_order_relaxed);
}

void BusyWait::noteOutcome(sqlite3* db, int code) {
  if (isHeld(code)) {
    noteHeld(db);
  } else if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) {
    noteFree(db);
  }
}

void BusyWait::noteIfHeld(sqlite3* db, int code) {
  if (isHeld(code)) noteHeld(db);
}

void BusyWait::noteStepOutcome(sqlite3* db, int code) {
  if (isHeld(code)) {
    noteHeld(db);
  } else if ((code == SQLITE_ROW || code == SQLITE_DONE) && heldCount.load(std::memory_order_relaxed) != 0 &&
             sqlite3_txn_state(db, nullptr) != SQLITE_TXN_NONE) {
    // Asked only while some file is remembered held: a list's every row
    // steps through here.
    noteFree(db);
  }
}
