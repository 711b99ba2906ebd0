// The tests' open gate; see open_gate.h.
#include "reader/open_gate.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace Qorin {

void WaitAtTheTestsOpenGate(const std::atomic<bool>& stop) {
  const char* driver = std::getenv("LUMENO_AUTOMATION");
  const char* gate = std::getenv("LUMENO_OPEN_GATE");
  if (!driver || !*driver || !gate || !*gate) return;
  const std::filesystem::path opened(gate);
  std::error_code error;
  while (!stop && !std::filesystem::exists(opened, error)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace Qorin
