// The tests' open gate; see open_gate.h.
#include "reader/open_gate.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace Qorin {
namespace {

// Holds a thread until the file named by an environment variable exists, polling every 10 ms. The
// wait applies only while the registered callback reports a connection, and the stop flag ends it
// early; with no callback set, it does not block.
std::atomic<TestDriverConnection> driverConnection{nullptr};

// Loads the pointer once, so the null test and the call use the same function even if another
// thread replaces it in between.
bool DriverConnected() {
  const TestDriverConnection connected = driverConnection;
  return connected && connected();
}

}  // namespace

void SetTestDriverConnection(TestDriverConnection connected) { driverConnection = connected; }

void WaitAtTheTestsOpenGate(const std::atomic<bool>& stop) {
  const char* gate = std::getenv("LUMENO_OPEN_GATE");
  if (!gate || !*gate) return;
  const std::filesystem::path opened(gate);
  std::error_code error;
  while (!stop && DriverConnected() && !std::filesystem::exists(opened, error))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace Qorin
