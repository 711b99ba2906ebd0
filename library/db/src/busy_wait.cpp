// How long this thread's statements wait for another connection's lock
// (BusyWait in sqlite.h).
#include <chrono>

#include "db/sqlite.h"

namespace {

using Clock = std::chrono::steady_clock;

// No scope: the connection's full time-out.
constexpr int kNoScope = -1;
thread_local int scopedWaitMs = kNoScope;
thread_local BusyWait::HeldMemory scopedMemory = BusyWait::HeldMemory::Used;
thread_local Clock::time_point heldSeenAt{};

}  // namespace

BusyWait::BusyWait(int waitMs, HeldMemory memory) : previous_(scopedWaitMs), previousMemory_(scopedMemory) {
  scopedWaitMs = waitMs;
  scopedMemory = memory;
}

BusyWait::~BusyWait() {
  scopedWaitMs = previous_;
  scopedMemory = previousMemory_;
}

int BusyWait::current() {
  if (scopedWaitMs == kNoScope) return SQLiteDatabase::kBusyTimeoutMs;
  // The file was found held a moment ago: it still is, most likely, and
  // the person has waited once already.
  if (scopedMemory == HeldMemory::Used && Clock::now() - heldSeenAt < std::chrono::milliseconds(kHeldMemoryMs))
    return 0;
  return scopedWaitMs;
}

void BusyWait::noteHeld() {
  if (scopedWaitMs != kNoScope) heldSeenAt = Clock::now();
}
