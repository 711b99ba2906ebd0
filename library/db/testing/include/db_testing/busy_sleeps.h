// How long SQLite slept on one thread waiting for another connection's
// lock: while a `BusySleeps` lives, every connection opened afterwards, in
// this program and in the libraries it loaded, goes through a file layer
// that adds up the sleeps SQLite's busy wait asks of it, per thread.  What
// it counts is what was asked, not the clock: a test can compare it with
// the waits it allows whatever the machine's load.
#pragma once

#include <chrono>
#include <thread>

namespace dbtest {

class BusySleeps {
 public:
  BusySleeps();
  ~BusySleeps();
  BusySleeps(const BusySleeps&) = delete;
  BusySleeps& operator=(const BusySleeps&) = delete;

  // The sleeps asked on that thread since this object was made.
  std::chrono::milliseconds sleptOn(std::thread::id thread) const;
  // What a thread that must answer the person (BusyWait::kWindowWaitMs)
  // may have been asked to sleep since then, however busy the machine:
  // one wait for a held file, then another only once the process forgot
  // having found it held, a whole BusyWait::kHeldMemoryMs after its last
  // finding.  A step the machine's load slows past that memory may wait
  // again; a start that waits twice on a quick machine does not pass.
  std::chrono::milliseconds allowedForAWindowThread() const;

 private:
  std::chrono::steady_clock::time_point madeAt_ = std::chrono::steady_clock::now();
};

}  // namespace dbtest
