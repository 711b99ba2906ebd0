// Finding the programs a run started, wherever they now hang in the process
// tree, and ending them.  A program started from the run (and each program
// that one starts in turn, and so on) inherits the run's environment, so a
// variable set in it marks them all, even those whose parent has gone.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace lumeno::testing {

// Whether a process still runs: it exists and is not a zombie.
bool isRunning(pid_t pid);

// When a process started, in clock ticks since the machine started: with
// its number it tells a process apart from a later one the system gave the
// same number.  0 when it is gone.
long long processStartTime(pid_t pid);

// The running processes other than this one whose environment holds
// `variable` ("NAME=value").
std::vector<pid_t> processesCarrying(const std::string& variable);

// A process's arguments as it was started, its program path first; none
// when it is gone.
std::vector<std::string> commandLine(pid_t pid);

// A process's program path as it was started (its first argument); empty
// when it is gone.
std::string programOf(pid_t pid);

// Ends the processes: a termination signal, `grace` for them to end, then
// a kill; returns once none of them runs.
void endProcesses(const std::vector<pid_t>& pids, std::chrono::milliseconds grace);

}  // namespace lumeno::testing
