// The harness's check that every test ends the programs it starts
// (src/left_programs.cpp): this test program runs itself again, on one test
// that leaves a program running and on one that ends it; the first run
// fails naming the program, which is gone afterwards, the second passes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/process_scan.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

extern char** environ;

namespace lumeno::testing {
namespace {

// The program a child run starts: a sleep, its number written to the file
// the parent names, so that the parent can look for it afterwards.
pid_t startSleepAndTell() {
  std::vector<std::string> words = {"/bin/sleep", "1000"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t sleeper = -1;
  if (posix_spawn(&sleeper, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  std::ofstream(std::getenv("LUMENO_SLEEP_FILE")) << sleeper;
  return sleeper;
}

// Run only by the tests below, in a child run.
TEST(LeftPrograms, DISABLED_StartsAProgramAndLeavesIt) { ASSERT_GT(startSleepAndTell(), 0); }
TEST(LeftPrograms, DISABLED_StartsAProgramAndEndsIt) {
  const pid_t sleeper = startSleepAndTell();
  ASSERT_GT(sleeper, 0);
  endProcesses({sleeper}, std::chrono::seconds(2));
}

struct ChildRun {
  int status = -1;
  std::string output;
  pid_t sleeper = -1;
};

ChildRun runChild(const std::string& test) {
  ScratchFolder scratch;
  const std::string sleepFile = (scratch.path() / "sleep").string();
  const std::string outputFile = (scratch.path() / "output").string();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> words = {self, "--gtest_also_run_disabled_tests", "--gtest_filter=LeftPrograms." + test};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  setenv("LUMENO_SLEEP_FILE", sleepFile.c_str(), 1);
  setenv("LUMENO_LEFT_PROGRAM_WAIT_MS", "500", 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = -1;
  ChildRun run;
  if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  unsetenv("LUMENO_SLEEP_FILE");
  unsetenv("LUMENO_LEFT_PROGRAM_WAIT_MS");
  run.output = readFile(outputFile);
  std::ifstream(sleepFile) >> run.sleeper;
  return run;
}

TEST(LeftPrograms, ATestThatLeavesAProgramRunningFailsAndTheProgramIsEnded) {
  const ChildRun run = runChild("DISABLED_StartsAProgramAndLeavesIt");
  ASSERT_GT(run.sleeper, 0) << run.output;
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("left programs it started running:\n  " + std::to_string(run.sleeper) + " /bin/sleep"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(isRunning(run.sleeper));
  endProcesses({run.sleeper}, std::chrono::seconds(2));  // whatever the check did
}

TEST(LeftPrograms, ATestThatEndsItsProgramsPasses) {
  const ChildRun run = runChild("DISABLED_StartsAProgramAndEndsIt");
  ASSERT_GT(run.sleeper, 0) << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(isRunning(run.sleeper));
}

}  // namespace
}  // namespace lumeno::testing
