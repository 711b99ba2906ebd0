// The start of the build's programs and the reader's state as the test
// driver's tree shows it (reader_program_driver.h).
#include "reader_program_driver.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "testing/state_wait.h"

namespace lumeno::testing {

namespace {

// Whether a line of the test driver's `listing` ("tree reader": "DEPTH CLASS
// NAME VISIBLE ...", "windows": "window CLASS NAME VISIBLE ...") is a
// visible widget of `widgetClass`.
bool showsA(AutomationSession& program, std::string_view listing, std::string_view widgetClass) {
  for (const std::string& line : program.command(listing).lines) {
    char lineClass[64] = {}, visible[8] = {};
    if (std::sscanf(line.c_str(), "%*s %63s %*s %7s", lineClass, visible) == 2 && lineClass == widgetClass &&
        std::string_view(visible) == "1")
      return true;
  }
  return false;
}

}  // namespace

void runProgramsOffscreenAndUnattended() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LUMENO_UNATTENDED", "1", 1);
}

pid_t startProgram(const std::string& name, const std::vector<std::string>& arguments,
                   const std::filesystem::path& folder) {
  std::string program = (folder / name).string();
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv{program.data()};
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

std::optional<int> waitForEnd(pid_t pid) {
  int status = 0;
  if (!waitForState([&] { return waitpid(pid, &status, WNOHANG) == pid; }, [] { usleep(10 * 1000); })) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

AutomationSession* waitForWindow(AutomationHub& hub, std::string_view program, std::string_view window) {
  AutomationSession* session = hub.waitForProgram(program, kStateWaitLimit);
  return session && session->waitVisible(window, kStateWaitLimit) ? session : nullptr;
}

bool showsProgress(AutomationSession& reader) { return showsA(reader, "tree reader", "QProgressBar"); }

bool showsADialog(AutomationSession& reader) { return showsA(reader, "windows", "QDialog"); }

bool waitUntil(AutomationSession& reader, const std::function<bool()>& reached) {
  return waitForState(reached, [&] { reader.command("find reader"); });
}

}  // namespace lumeno::testing
