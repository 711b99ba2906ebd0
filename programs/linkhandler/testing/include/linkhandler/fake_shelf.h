// A stand-in for the running shelf in tests: it owns the shelf's window
// caption, listens on its socket and keeps every command line sent to it.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "linkhandler/link_dispatcher.h"
#include "platform/window_message_server.h"
#include "testing/state_wait.h"

namespace lumeno::testing {

class FakeShelf {
 public:
  FakeShelf()
      : server_(kShelfCaption, [this](WindowMessage id, std::string_view payload) {
          std::lock_guard lock(mutex_);
          if (id == WindowMessage::CommandLine) received_.emplace_back(payload);
          return 1u;
        }) {}

  bool listening() const { return server_.listening(); }

  std::vector<std::string> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

  // The command lines once at least one has come (a program that was only
  // started sends when it gets there); none when none ever comes.
  std::vector<std::string> receivedOnceSent() const {
    lumeno::testing::waitForState([this] { return !received().empty(); },
                                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    return received();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  WindowMessageServer server_;  // last: it stops before what it writes to goes
};

}  // namespace lumeno::testing
