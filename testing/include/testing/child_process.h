// Tests that make several processes meet over shared files (two programs
// writing one library at once) run each side in a forked child of the test
// program, and benchmarks measure a body or a program (MuPDF's `mutool`,
// the build's own programs) in one, so that its peak memory is its own.
// Fork only while the program runs no other thread.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

namespace lumeno::testing {

// Runs `body` in a child process, whose exit status is body's answer (0 to
// 255); the parent gets the child's id.
pid_t inChild(auto&& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

// Waits for the child; its exit status, or -1 when it did not exit normally.
// With `usage`, what the child used (its peak resident memory counts the
// pages it shared with its parent at the fork).
inline int exitStatus(pid_t pid, struct rusage* usage = nullptr) {
  int status = 0;
  struct rusage used {};
  if (wait4(pid, &status, 0, &used) != pid || !WIFEXITED(status)) return -1;
  if (usage) *usage = used;
  return WEXITSTATUS(status);
}

struct ChildRun {
  double seconds = -1;  // -1: the child failed
  double cpuSeconds = 0;  // user and system time
  double peakMegabytes = 0;
};

// Runs `body` (answering 0 for success) in a child process: its wall time,
// processor time and peak resident memory, the pages shared with the parent
// included.
ChildRun runMeasuredChild(auto&& body) {
  const auto start = std::chrono::steady_clock::now();
  struct rusage usage {};
  const pid_t pid = inChild(body);
  if (pid < 0 || exitStatus(pid, &usage) != 0) return {};
  const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          seconds(usage.ru_utime) + seconds(usage.ru_stime), double(usage.ru_maxrss) / 1024.0};
}

// The program `arguments[0]` (found on the PATH unless a path names it)
// with the rest of `arguments`, measured in a child process; its error
// output dropped when `quiet`.
inline ChildRun runMeasuredProgram(std::vector<std::string> arguments, bool quiet = false) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return runMeasuredChild([&] {
    if (const int drop = quiet ? open("/dev/null", O_WRONLY) : -1; drop >= 0) dup2(drop, STDERR_FILENO);
    execvp(argv[0], argv.data());
    return 127;
  });
}

// MuPDF's `mutool` with `arguments`, measured in a child process.  Its
// error output is dropped: it reports on every run what its CSS cannot read.
inline ChildRun runMutool(std::initializer_list<const char*> arguments) {
  std::vector<std::string> argv{"mutool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runMeasuredProgram(std::move(argv), true);
}

}  // namespace lumeno::testing
