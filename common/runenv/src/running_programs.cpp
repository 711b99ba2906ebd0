// Closing a running program and waiting for its single-instance lock (see
// running_programs.h).
#include "runenv/running_programs.h"

#include "platform/sync.h"
#include "platform/window_messages.h"

namespace lumeno {

bool closeRunningProgram(std::u16string_view caption, std::u16string_view instanceName,
                         std::chrono::milliseconds timeout) {
  if (windowExists(caption)) sendClose(caption);
  return SingleInstance::acquireWaiting(instanceName, timeout) != nullptr;
}

}  // namespace lumeno
