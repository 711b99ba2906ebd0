// Runs the cross-process test helper; see helper_process.h.
#include "helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/known_folders.h"

extern char** environ;

namespace lumeno::testing {

// On any failure pid_ stays -1, which is how started() reports it.
HelperProcess::HelperProcess(const std::vector<std::string>& arguments) {
  int toChild[2], fromChild[2];
  // O_CLOEXEC keeps the test's pipe ends out of the helper. If the helper inherited the write end
  // of its own input, closing that input here would never reach it as end of file. The copies made
  // on descriptors 0 and 1 do not carry the flag.
  if (pipe2(toChild, O_CLOEXEC) != 0) return;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  const std::string program = (programFolder() / "platform_test_helper").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  // While this copy stayed open, readLine would not see end of file when the helper ends.
  close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
}

HelperProcess::~HelperProcess() {
  if (pid_ > 0) {
    // Killing comes first because the helper's input is still open, and a mode that waits for it
    // to close would make wait() block.
    kill();
    wait();
  }
  closeInput();
  if (output_ >= 0) close(output_);
}

std::string HelperProcess::readLine() {
  for (;;) {
    size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    pollfd ready{output_, POLLIN, 0};
    if (poll(&ready, 1, 60000) <= 0) return "";
    char chunk[256];
    ssize_t got = read(output_, chunk, sizeof chunk);
    if (got <= 0) return "";
    buffered_.append(chunk, size_t(got));
  }
}

void HelperProcess::closeInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void HelperProcess::kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

int HelperProcess::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Forgets the reaped process, so a later kill() cannot hit another process that was given the
  // same id.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace lumeno::testing
