// A stand-in for a running audio-book player, for the tests of programs
// that replace it: it holds the player's single-instance lock and listens
// under the player's caption; asked to close, it lets go of the lock a
// little later, as a closing player does.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/sync.h"
#include "platform/window_message_server.h"

namespace lumeno::launcher::testing {

class RunningPlayer {
 public:
  explicit RunningPlayer(std::chrono::milliseconds closeDelay = std::chrono::milliseconds(200));
  ~RunningPlayer();
  RunningPlayer(const RunningPlayer&) = delete;
  RunningPlayer& operator=(const RunningPlayer&) = delete;

  // True when it holds the lock and listens.
  bool running() const;
  int closeRequests() const { return closeRequests_; }
  // Stops listening and waits for the lock to be let go.
  void stop();

 private:
  std::unique_ptr<SingleInstance> instance_;
  std::atomic<int> closeRequests_ = 0;
  std::thread closing_;
  std::unique_ptr<WindowMessageServer> server_;
};

}  // namespace lumeno::launcher::testing
