// Tests that make several processes meet over shared files (two programs
// writing one library at once) run each side in a forked child of the test
// program.  Fork only while the test program runs no other thread.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace lumeno::testing
