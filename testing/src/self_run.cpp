// Running this test program again on one test; see self_run.h.
#include "testing/self_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "testing/scratch.h"

// Starts the running executable a second time as a child process, narrowed to one test by the
// gtest filter, and returns its exit code and printed text. The child gets this process's
// environment with the given pairs laid over it. Its output goes to a scratch file, which is read
// back once the child has ended; the call blocks until then.
extern char** environ;

namespace lumeno::testing {

SelfRun runThisTestProgram(const std::string& test,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string line = *entry;
    // Only the first '=' splits, so A=b=c gives the name A and the value b=c.
    const size_t equals = line.find('=');
    if (equals != std::string::npos) variables[line.substr(0, equals)] = line.substr(equals + 1);
  }
  // Assigning through the map replaces an inherited variable instead of adding a second entry of
  // that name.
  for (const auto& [name, value] : environment) variables[name] = value;
  std::vector<std::string> lines;
  for (const auto& [name, value] : variables) lines.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& line : lines) envp.push_back(line.data());
  envp.push_back(nullptr);

  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> words = {self, "--gtest_also_run_disabled_tests", "--gtest_filter=" + test};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const ScratchFolder scratch;
  const std::string outputFile = (scratch.path() / "output").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Comes after the open, so that both streams share one file and one write position.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  SelfRun run;
  pid_t child = -1;
  if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    // A child ended by a signal leaves exitCode at its initial value.
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.output = readFile(outputFile);
  return run;
}

}  // namespace lumeno::testing
