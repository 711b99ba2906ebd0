// The harness's check that every test ends the programs it starts
// (src/left_programs.cpp): this test program runs itself again, on one test
// that leaves a program running and on one that ends it; the first run
// fails naming the program, which is gone afterwards, the second passes.
#include <gtest/gtest.h>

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
#include "testing/self_run.h"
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

FoundProcess found(pid_t pid) { return {pid, processStartTime(pid)}; }

// Run only by the tests below, in a child run.
TEST(LeftPrograms, DISABLED_StartsAProgramAndLeavesIt) { ASSERT_GT(startSleepAndTell(), 0); }
TEST(LeftPrograms, DISABLED_StartsAProgramAndEndsIt) {
  const pid_t sleeper = startSleepAndTell();
  ASSERT_GT(sleeper, 0);
  endProcesses({found(sleeper)}, std::chrono::seconds(2));
}

struct ChildRun {
  int status = -1;
  std::string output;
  pid_t sleeper = -1;
};

ChildRun runChild(const std::string& test) {
  ScratchFolder scratch;
  const std::string sleepFile = (scratch.path() / "sleep").string();
  const SelfRun run = runThisTestProgram("LeftPrograms." + test,
                                         {{"LUMENO_SLEEP_FILE", sleepFile}, {"LUMENO_LEFT_PROGRAM_WAIT_MS", "500"}});
  ChildRun child{run.exitCode, run.output};
  std::ifstream(sleepFile) >> child.sleeper;
  return child;
}

TEST(LeftPrograms, ATestThatLeavesAProgramRunningFailsAndTheProgramIsEnded) {
  const ChildRun run = runChild("DISABLED_StartsAProgramAndLeavesIt");
  ASSERT_GT(run.sleeper, 0) << run.output;
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("left programs it started running:\n  " + std::to_string(run.sleeper) + " /bin/sleep"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(isRunning(run.sleeper));
  endProcesses({found(run.sleeper)}, std::chrono::seconds(2));  // whatever the check did
}

TEST(LeftPrograms, ATestThatEndsItsProgramsPasses) {
  const ChildRun run = runChild("DISABLED_StartsAProgramAndEndsIt");
  ASSERT_GT(run.sleeper, 0) << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(isRunning(run.sleeper));
}

// A number found once may name another process by the time it is ended: the
// ending signals a process only while it is the one that was found.
TEST(LeftPrograms, EndingSignalsOnlyTheProcessThatWasFound) {
  std::vector<std::string> words = {"/bin/sleep", "1000"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t sleeper = -1;
  ASSERT_EQ(posix_spawn(&sleeper, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  const FoundProcess running = found(sleeper);
  ASSERT_GT(running.started, 0);

  endProcesses({{sleeper, running.started - 1}}, std::chrono::milliseconds(100));
  EXPECT_TRUE(isRunning(sleeper)) << "a process that only shares the number was signalled";

  endProcesses({running}, std::chrono::seconds(2));
  EXPECT_FALSE(isRunning(sleeper));
  waitpid(sleeper, nullptr, 0);
}

}  // namespace
}  // namespace lumeno::testing
