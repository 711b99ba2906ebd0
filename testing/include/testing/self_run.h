// Running this test program again, on one test, in a process of its own: for
// what only shows as a whole program ends (a leak report at exit, the check
// of the programs a test left) or under an environment the test must not
// set in its own process (a display).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumeno::testing {

struct SelfRun {
  int exitCode = -1;   // -1 when the run did not end by exiting
  std::string output;  // its standard output and standard error, together
};

// Runs this program with `--gtest_filter=<test>` (disabled tests included)
// and each variable of `environment` set over this process's own, and
// waits for it to end.
SelfRun runThisTestProgram(const std::string& test,
                           const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace lumeno::testing
