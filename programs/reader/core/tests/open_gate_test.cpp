// The tests' open gate holds an open only while the test driver is
// connected: a person's reader with the variables left in its environment
// opens its books.
#include "reader/open_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace Qorin {
namespace {

using namespace std::chrono_literals;

std::atomic<bool> driverConnected{false};
std::atomic<int> driverAsked{0};
bool DriverConnectedNow() {
  ++driverAsked;
  return driverConnected;
}

// Until the gate has asked after the driver twice: it went round its wait.
bool GateWentRound() {
  const int before = driverAsked;
  return lumeno::testing::waitForState([&] { return driverAsked >= before + 2; },
                                       [] { std::this_thread::sleep_for(1ms); });
}

// The gate on a thread of its own; a gate that never lets go is stopped
// when the case ends, so a failing case still ends.
class GateWaiter {
 public:
  GateWaiter() : thread_([this] {
      WaitAtTheTestsOpenGate(stop_);
      passed_ = true;
    }) {}
  ~GateWaiter() {
    stop_ = true;
    thread_.join();
  }
  bool Passes() {
    return lumeno::testing::waitForState([&] { return passed_.load(); }, [] { std::this_thread::sleep_for(5ms); });
  }
  bool Passed() const { return passed_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> passed_{false};
  std::thread thread_;
};

class OpenGate : public ::testing::Test {
 protected:
  OpenGate() { driverConnected = false; }
  ~OpenGate() override { SetTestDriverConnection(nullptr); }

  lumeno::testing::ScratchFolder scratch;
  const std::filesystem::path gate = scratch.path() / "open-gate";
  lumeno::testing::ScopedEnvironment driverNamed{"LUMENO_AUTOMATION", "any text at all"};
  lumeno::testing::ScopedEnvironment gateNamed{"LUMENO_OPEN_GATE", gate.string()};
};

TEST_F(OpenGate, WithoutAConnectedDriverNothingWaits) {
  {
    GateWaiter open;  // no driver connection known
    EXPECT_TRUE(open.Passes());
  }
  SetTestDriverConnection(&DriverConnectedNow);
  GateWaiter open;  // a driver named, not connected
  EXPECT_TRUE(open.Passes());
}

// With the driver connected the open waits until the test opens the gate,
// or until the driver goes away.
TEST_F(OpenGate, AConnectedDriverHoldsTheOpenUntilTheGateOpensOrItGoesAway) {
  SetTestDriverConnection(&DriverConnectedNow);
  driverConnected = true;
  {
    GateWaiter open;
    ASSERT_TRUE(GateWentRound());
    EXPECT_FALSE(open.Passed());
    std::ofstream(gate).put('\n');
    EXPECT_TRUE(open.Passes());
  }
  std::filesystem::remove(gate);
  GateWaiter open;
  ASSERT_TRUE(GateWentRound());
  EXPECT_FALSE(open.Passed());
  driverConnected = false;
  EXPECT_TRUE(open.Passes());
}

}  // namespace
}  // namespace Qorin
