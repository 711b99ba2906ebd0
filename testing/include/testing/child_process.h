// Tests that make several processes meet over shared files (two programs
// writing one library at once) run each side in a forked child of the test
// program, and benchmarks measure a body or MuPDF's `mutool` in one, so
// that its peak memory is its own.  Fork only while the program runs no
// other thread.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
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
// With `peakBytes`, the most memory the child held resident at once (the
// pages it shared with its parent at the fork included).
inline int exitStatus(pid_t pid, long* peakBytes = nullptr) {
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  if (peakBytes) *peakBytes = usage.ru_maxrss * 1024L;
  return WEXITSTATUS(status);
}

struct ChildRun {
  double seconds = -1;  // -1: the child failed
  double peakMegabytes = 0;
};

// Runs `body` (answering 0 for success) in a child process: its wall time
// and peak resident memory, the pages shared with the parent included.
ChildRun runMeasuredChild(auto&& body) {
  const auto start = std::chrono::steady_clock::now();
  long peak = 0;
  const pid_t pid = inChild(body);
  if (pid < 0 || exitStatus(pid, &peak) != 0) return {};
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), peak / 1048576.0};
}

// MuPDF's `mutool` with `arguments`, measured in a child process.  Its
// error output is dropped: it reports on every run what its CSS cannot read.
inline ChildRun runMutool(std::initializer_list<const char*> arguments) {
  std::vector<const char*> argv{"mutool"};
  argv.insert(argv.end(), arguments);
  argv.push_back(nullptr);
  return runMeasuredChild([&] {
    if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, STDERR_FILENO);
    execvp("mutool", const_cast<char* const*>(argv.data()));
    return 127;
  });
}

}  // namespace lumeno::testing
