// Replacing a running player; see player_instance.h.
#include "sonaro/player_instance.h"

namespace lumeno::sonaro {

std::unique_ptr<SingleInstance> TakeOverPlayerInstance(std::chrono::milliseconds wait) {
  if (auto instance = SingleInstance::acquire(kPlayerLockName)) return instance;
  // A player still starting may not listen yet, so an unanswered close is
  // no verdict: the bounded wait for its lock decides.
  sendClose(kPlayerCaption, wait);
  return SingleInstance::acquireWaiting(kPlayerLockName, wait);
}

}  // namespace lumeno::sonaro
