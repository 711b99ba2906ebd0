// The harness side of the programs' test driver (ui/automation.h): a local
// socket the driven programs connect to, and one session per program.
//
// The hub listens on a socket of its own scratch folder (mode 0600); a test
// or the road scenario puts socketPath() into LUMENO_AUTOMATION for the
// programs it starts, which pass it on to the programs they start.  Each
// program that connects says "hello PROGRAM PID"; waitForProgram hands out
// the sessions in the order the programs connected.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/scratch.h"

namespace lumeno::testing {

struct AutomationReply {
  bool ok = false;
  std::string status;              // the words after "ok" or "err"
  std::vector<std::string> lines;  // the data lines before it
};

class AutomationSession {
 public:
  explicit AutomationSession(int socket);
  ~AutomationSession();
  AutomationSession(const AutomationSession&) = delete;
  AutomationSession& operator=(const AutomationSession&) = delete;

  const std::string& program() const { return program_; }
  pid_t pid() const { return pid_; }
  // Sends one command line and reads its reply; not ok with status
  // "closed" once the program has gone or "time-out" when it did not
  // answer within `timeout`.
  AutomationReply command(std::string_view line, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Asks `find TARGET` until the widget is visible; false at the time-out
  // or when the program went away.
  bool waitVisible(std::string_view target, std::chrono::milliseconds timeout);
  // Waits until `get TARGET PROPERTY` answers `value`.
  bool waitProperty(std::string_view target, std::string_view property, std::string_view value,
                    std::chrono::milliseconds timeout);
  // Waits until the program closes its end (it ended).
  bool waitClosed(std::chrono::milliseconds timeout);

 private:
  friend class AutomationHub;
  // Reads "hello PROGRAM PID"; false when another line or none came.
  bool readHello(std::chrono::steady_clock::time_point deadline);
  // One line, without its end; false at the time-out or the end of input.
  bool readLine(std::string& line, std::chrono::steady_clock::time_point deadline, bool& closed);

  int socket_;
  std::string program_;
  pid_t pid_ = 0;
  std::string buffer_;
};

class AutomationHub {
 public:
  // Listens on a new socket in `folder` (a scratch folder of its own when
  // empty); aborts the program when it cannot.
  explicit AutomationHub(const std::filesystem::path& folder = {});
  ~AutomationHub();
  AutomationHub(const AutomationHub&) = delete;
  AutomationHub& operator=(const AutomationHub&) = delete;

  const std::filesystem::path& socketPath() const { return path_; }
  // The next session of `program` not handed out yet, waiting up to
  // `timeout` for it to connect; null when none came.
  AutomationSession* waitForProgram(std::string_view program, std::chrono::milliseconds timeout);

 private:
  // Takes one pending connection and its hello line; false when none came
  // before the deadline.
  bool acceptOne(std::chrono::steady_clock::time_point deadline);

  std::unique_ptr<ScratchFolder> scratch_;
  std::filesystem::path path_;
  int listener_ = -1;
  std::vector<std::unique_ptr<AutomationSession>> sessions_;
  std::vector<bool> handedOut_;
};

}  // namespace lumeno::testing
