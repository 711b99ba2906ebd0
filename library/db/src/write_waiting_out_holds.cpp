// A write waiting out another program's hold in short tries; see
// write_waiting_out_holds.h.
#include "db/write_waiting_out_holds.h"

#include <chrono>

#include "db/sqlite.h"

namespace {

// One try's wait for the hold: short enough for a stop to be felt at once.
constexpr int kTryWaitMs = 100;

}  // namespace

bool writeWaitingOutHolds(const std::function<bool()>& write, const std::function<bool()>& stopped) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SQLiteDatabase::kBusyTimeoutMs);
  for (;;) {
    forgetSQLiteFailure();
    {
      // The tries are this thread's own: a window's statements still wait
      // their moment for the hold.
      const BusyWait aTry(kTryWaitMs, BusyWait::HeldMemory::Ignored);
      if (write()) return true;
    }
    if (lastSQLiteFailure() != SQLiteFailure::Busy || stopped() || std::chrono::steady_clock::now() >= deadline)
      return false;
  }
}
