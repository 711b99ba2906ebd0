// Finding the programs a run started, wherever they now hang in the process
// tree, and ending them.  A program started from the run (and each program
// that one starts in turn, and so on) inherits the run's environment, so a
// variable set in it marks them all, even those whose parent has gone.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <compare>
#include <string>
#include <vector>

namespace lumeno::testing {

// A process as it was found: its number and its start time (clock ticks
// since the machine started), so that a number the system gives again to a
// later process is never taken for it.
struct FoundProcess {
  pid_t pid = 0;
  long long started = 0;
  auto operator<=>(const FoundProcess&) const = default;
};

// Whether a process still runs: it exists and is not a zombie.
bool isRunning(pid_t pid);

// When a process started, in clock ticks since the machine started: with
// its number it tells a process apart from a later one the system gave the
// same number.  0 when it is gone.
long long processStartTime(pid_t pid);

// The running processes other than this one whose environment holds
// `variable` ("NAME=value").
std::vector<FoundProcess> processesCarrying(const std::string& variable);

// A process's arguments as it was started, its program path first; none
// when it is gone.
std::vector<std::string> commandLine(pid_t pid);

// A process's program path as it was started (its first argument); empty
// when it is gone.
std::string programOf(pid_t pid);

// Ends the processes found: a termination signal, `grace` for them to end,
// then a kill; returns once none of them runs.  Only the processes found
// are signalled: a number whose process has ended, and which the system may
// have given to another, is left alone.
void endProcesses(const std::vector<FoundProcess>& processes, std::chrono::milliseconds grace);

}  // namespace lumeno::testing
