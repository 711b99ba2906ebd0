// How the tests wait for a state: until it is there, never for a set time.
// The limit only tells a state that never comes from one that comes late,
// so it is generous: the sanitizer build, on a machine busy with other
// builds and test programs, may take a minute to start a program, a window
// or a web engine.  A wait that is met returns at once, so a passing run
// never pays the limit; ctest's own limit still ends a stuck test.
#pragma once

#include <chrono>
#include <functional>

namespace lumeno::testing {

inline constexpr std::chrono::seconds kStateWaitLimit{120};

// Calls `step` (an event-loop turn or a short sleep, so the code under test
// runs) until `reached` holds or `limit` has passed; answers `reached()`.
inline bool waitForState(const std::function<bool()>& reached, const std::function<void()>& step,
                         std::chrono::milliseconds limit = kStateWaitLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!reached()) {
    if (std::chrono::steady_clock::now() > deadline) return reached();
    step();
  }
  return true;
}

}  // namespace lumeno::testing
