// The program runs once per user: with a first Fetchery running, a second
// start ends at once with exit code 0, before making a window, and the
// first keeps running.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/sync.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

extern char** environ;

namespace lumeno::fetchery {
namespace {

constexpr char16_t kInstanceName[] = u"Global\\Lumeno Fetchery";

pid_t startFetchery() {
  const std::string program = std::string(FETCHERY_PROGRAM_FOLDER) + "/Fetchery";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

// The exit status of a program that ends by itself; nothing when it still
// runs after the tests' wait limit (it is then ended here, so the suite
// never hangs).
std::optional<int> exitStatus(pid_t pid) {
  int status = 0;
  if (lumeno::testing::waitForState([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                                    [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }))
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return std::nullopt;
}

TEST(SingleInstance, ASecondStartEndsAtOnceWhileTheFirstRuns) {
  lumeno::testing::TemporaryHome home;  // its own lock folder, settings and book folder
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const pid_t first = startFetchery();
  ASSERT_GT(first, 0);
  // The first start holds the program's name once it is up.
  ASSERT_TRUE(lumeno::testing::waitForState([] { return SingleInstance::acquire(kInstanceName) == nullptr; },
                                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }));

  const pid_t second = startFetchery();
  ASSERT_GT(second, 0);
  EXPECT_EQ(exitStatus(second), 0);
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first keeps running";

  kill(first, SIGTERM);
  waitpid(first, nullptr, 0);
  EXPECT_NE(SingleInstance::acquire(kInstanceName), nullptr) << "the name is free again";
}

}  // namespace
}  // namespace lumeno::fetchery
