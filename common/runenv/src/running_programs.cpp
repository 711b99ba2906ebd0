// Closing a running program and waiting for its single-instance lock (see
// running_programs.h).
#include "runenv/running_programs.h"

#include <thread>

#include "platform/sync.h"
#include "platform/window_messages.h"

namespace lumeno {

bool isInstanceFree(std::u16string_view instanceName) { return SingleInstance::acquire(instanceName) != nullptr; }

// The lock is an flock held by the other process: there is nothing to wait
// on but the lock itself, so it is tried again in short steps.
bool closeRunningProgram(std::u16string_view caption, std::u16string_view instanceName,
                         std::chrono::milliseconds timeout) {
  if (windowExists(caption)) sendClose(caption);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!isInstanceFree(instanceName)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace lumeno
