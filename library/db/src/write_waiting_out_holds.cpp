// A write waiting out another program's hold in short tries; see
// write_waiting_out_holds.h.
#include "db/write_waiting_out_holds.h"

#include <chrono>
#include <thread>

#include "db/sqlite.h"

namespace {

// One try's wait for the hold: short enough for a stop to be felt at once.
constexpr int kTryWaitMs = 100;
// Between two tries.  A try waits holding its file's lock of this process,
// as every library operation does, and a lock lets in whichever thread
// asks first: without the pause, another thread's operation on the file
// (a shelf's read, a download's merge) could wait for every try, on a busy
// core until the hold's whole time-out, since this thread asks again
// before the woken one runs.
constexpr std::chrono::milliseconds kPauseBetweenTries{10};

}  // namespace

bool writeWaitingOutHolds(const std::function<bool()>& write, const std::function<bool()>& stopped) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SQLiteDatabase::kBusyTimeoutMs);
  // A stop ends the try's wait too: its owner joins this thread as it ends
  // and must not wait out the rest of the try on another program.
  const BusyWait::EndedWhen endedByTheStop(stopped);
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
    std::this_thread::sleep_for(kPauseBetweenTries);
  }
}

bool writeWaitingOutEveryHold(const std::function<bool()>& write, const std::function<bool()>& stopped) {
  bool written = writeWaitingOutHolds(write, stopped);
  while (!written && lastSQLiteFailure() == SQLiteFailure::Busy && !stopped())
    written = writeWaitingOutHolds(write, stopped);
  return written;
}
