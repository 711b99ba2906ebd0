// The desktop's default handlers through the xdg-mime program, started with
// posix_spawnp (no shell, so no argument is ever interpreted).
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/text.h"
#include "runenv/url_schemes.h"

extern char** environ;

namespace lumeno {
namespace {

// Runs the program with the arguments; its standard output when it exits
// with status 0, nothing when it cannot be started or fails.
std::optional<std::string> runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = -1;
  const int spawned = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);

  std::string output;
  char buffer[512];
  ssize_t count;
  while (spawned == 0 && (count = read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
    if (count > 0)
      output.append(buffer, size_t(count));
    else if (errno != EINTR)
      break;
  }
  close(pipeEnds[0]);
  if (spawned != 0) return std::nullopt;

  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

}  // namespace

XdgMime::XdgMime(std::string program) : program_(std::move(program)) {}

std::optional<std::string> XdgMime::queryDefault(const std::string& mimeType) {
  std::optional<std::string> output = runProgram(program_, {"query", "default", mimeType});
  if (!output) return std::nullopt;
  return std::string(trim(std::string_view(*output)));
}

bool XdgMime::setDefault(const std::string& desktopEntry, const std::string& mimeType) {
  return runProgram(program_, {"default", desktopEntry, mimeType}).has_value();
}

}  // namespace lumeno
