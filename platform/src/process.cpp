// Starting programs without a shell; see process.h.
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_line.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"

extern char** environ;

namespace lumeno {
namespace {

// Spawns `executable` with `arguments` as argv[1..].  `searchPath` looks the
// executable up on PATH (for desktop tools); programs of the system are
// always named by their full path.
// argv for posix_spawn: the executable, the arguments, a terminating null.
std::vector<char*> argvOf(const std::string& executable, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(executable.c_str())};
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

bool spawn(const std::string& executable, const std::vector<std::string>& arguments,
           const std::optional<std::filesystem::path>& workingFolder, bool searchPath) {
  std::vector<char*> argv = argvOf(executable, arguments);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (workingFolder) posix_spawn_file_actions_addchdir_np(&actions, workingFolder->c_str());
  // A started program is independent of its starter, as on Windows: its own
  // session (no shared terminal signals), no inherited signal mask, and
  // default handling of signals this process may ignore.
  sigset_t noSignals, defaults;
  sigemptyset(&noSignals);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid;
  int error = searchPath ? posix_spawnp(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ)
                         : posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return false;
  // Collect the exit status whenever the program ends, so it never lingers as a zombie.
  std::thread([pid] {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

bool startProgram(std::u16string_view program, std::u16string_view commandLine,
                  const std::optional<std::filesystem::path>& workingFolder) {
  return startProgram(program, splitCommandLine(commandLine), workingFolder);
}

bool startProgram(std::u16string_view program, const std::vector<std::u16string>& elements,
                  const std::optional<std::filesystem::path>& workingFolder) {
  std::filesystem::path executable;
  if (!program.empty() && program.front() == u'/')
    executable = utf16ToUtf8(program);
  else if (isSafeFileName(program))
    executable = programFolder() / utf16ToUtf8(program);
  else
    return false;
  std::vector<std::string> arguments;
  for (const auto& argument : elements) arguments.push_back(utf16ToUtf8(argument));
  return spawn(executable.string(), arguments, workingFolder, false);
}

bool openWithDesktop(std::u16string_view target) {
  if (target.empty() || target.front() == u'-') return false;
  return spawn("xdg-open", {utf16ToUtf8(target)}, std::nullopt, true);
}

std::optional<std::string> runToolForOutput(const std::string& tool, const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = argvOf(tool, arguments);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, tool.c_str(), &actions, nullptr, argv.data(), environ);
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

}  // namespace lumeno
