// How long this thread's statements wait for another connection's lock
// (BusyWait in sqlite.h).
#include <chrono>

#include "db/sqlite.h"

namespace {

using Clock = std::chrono::steady_clock;

// No scope: the connection's full time-out.
constexpr int kNoScope = -1;
thread_local int scopedWaitMs = kNoScope;
thread_local Clock::time_point heldSeenAt{};

}  // namespace

BusyWait::BusyWait(int waitMs) : previous_(scopedWaitMs) { scopedWaitMs = waitMs; }

BusyWait::~BusyWait() { scopedWaitMs = previous_; }

int BusyWait::current() {
  if (scopedWaitMs == kNoScope) return SQLiteDatabase::kBusyTimeoutMs;
  // The file was found held a moment ago: it still is, most likely, and
  // the person has waited once already.
  if (Clock::now() - heldSeenAt < std::chrono::milliseconds(kHeldMemoryMs)) return 0;
  return scopedWaitMs;
}

void BusyWait::noteHeld() {
  if (scopedWaitMs != kNoScope) heldSeenAt = Clock::now();
}
