// How long this thread's statements wait for another connection's lock
// (BusyWait in sqlite.h), with the files this thread found held a moment ago.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "db/sqlite.h"

namespace {

using Clock = std::chrono::steady_clock;

// No scope: the connection's full time-out.
constexpr int kNoScope = -1;
thread_local int scopedWaitMs = kNoScope;
thread_local BusyWait::HeldMemory scopedMemory = BusyWait::HeldMemory::Used;

// A thread opens a handful of files (the library has three): the oldest
// finding goes when a ninth file is found held.
constexpr size_t kHeldFilesKept = 8;
struct HeldFile {
  std::string name;
  Clock::time_point seenAt;
};
thread_local std::vector<HeldFile> heldFiles;

// The file a connection reads, as SQLite names it (the full path), so a
// file is one entry however its connections were opened.
std::string fileOf(sqlite3* db) {
  const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
  return name ? std::string(name) : std::string();
}

std::vector<HeldFile>::iterator findHeld(const std::string& name) {
  return std::find_if(heldFiles.begin(), heldFiles.end(), [&](const HeldFile& held) { return held.name == name; });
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
  if (scopedMemory == HeldMemory::Ignored) return scopedWaitMs;
  const auto held = findHeld(fileOf(db));
  if (held != heldFiles.end() && Clock::now() - held->seenAt < std::chrono::milliseconds(kHeldMemoryMs)) return 0;
  return scopedWaitMs;
}

void BusyWait::noteHeld(sqlite3* db) {
  if (scopedWaitMs == kNoScope) return;
  std::string name = fileOf(db);
  if (const auto held = findHeld(name); held != heldFiles.end()) {
    held->seenAt = Clock::now();
    return;
  }
  if (heldFiles.size() == kHeldFilesKept) heldFiles.erase(heldFiles.begin());
  heldFiles.push_back({std::move(name), Clock::now()});
}

void BusyWait::noteFree(sqlite3* db) {
  if (heldFiles.empty()) return;
  if (const auto held = findHeld(fileOf(db)); held != heldFiles.end()) heldFiles.erase(held);
}

void BusyWait::noteOutcome(sqlite3* db, int code) {
  if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) {
    noteHeld(db);
  } else if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) {
    noteFree(db);
  }
}
