// The harness's check that every test ends the programs it starts.
//
// The test program marks its environment (LUMENO_TEST_RUN, its own process
// number) before any test runs; every program a test starts inherits it,
// and so does every program those start, whoever their parent is by then.
// A marked program that was not running when a test (or a suite, for what
// its set-up starts) began and still runs when it has ended was left
// behind: it would hold the descriptors and locks it inherited for as long
// as the machine lives.  The test fails, naming it, and the harness ends it
// so that nothing after the test meets it.  A program that is ending by
// itself gets the tests' wait limit to do so first.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "testing/process_scan.h"
#include "testing/state_wait.h"

namespace lumeno::testing {
namespace {

const std::string& runMark() {
  static const std::string mark = "LUMENO_TEST_RUN=" + std::to_string(getpid());
  return mark;
}

// Qt WebEngine's helper processes serve the web views of the program that
// started them (the test program itself, or a program a test started) and
// end with it; the program they serve is what a test must end.
bool servesItsParentsWebViews(pid_t pid) {
  return std::filesystem::path(programOf(pid)).filename() == "QtWebEngineProcess";
}

std::set<FoundProcess> markedProcesses() {
  std::set<FoundProcess> found;
  for (const FoundProcess& process : processesCarrying(runMark()))
    if (!servesItsParentsWebViews(process.pid)) found.insert(process);
  return found;
}

// How long a program that is ending by itself may take: the tests' limit,
// or LUMENO_LEFT_PROGRAM_WAIT_MS (the check's own tests, which leave one
// on purpose).
std::chrono::milliseconds endingWait() {
  const char* given = std::getenv("LUMENO_LEFT_PROGRAM_WAIT_MS");
  return given ? std::chrono::milliseconds(std::atol(given)) : std::chrono::milliseconds(kStateWaitLimit);
}

class LeftProgramsCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestSuiteStart(const ::testing::TestSuite&) override { suiteBefore_ = markedProcesses(); }
  void OnTestStart(const ::testing::TestInfo&) override { testBefore_ = markedProcesses(); }
  void OnTestEnd(const ::testing::TestInfo&) override { check(testBefore_, "test"); }
  void OnTestSuiteEnd(const ::testing::TestSuite&) override { check(suiteBefore_, "test suite"); }

 private:
  static void check(const std::set<FoundProcess>& before, const char* what) {
    const auto leftBehind = [&] {
      std::vector<FoundProcess> left;
      for (const FoundProcess& process : markedProcesses())
        if (!before.contains(process)) left.push_back(process);
      return left;
    };
    if (leftBehind().empty()) return;
    waitForState([&] { return leftBehind().empty(); },
                 [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }, endingWait());
    const std::vector<FoundProcess> left = leftBehind();
    if (left.empty()) return;
    std::string names;
    for (const FoundProcess& process : left)
      names += "\n  " + std::to_string(process.pid) + " " + programOf(process.pid);
    ADD_FAILURE() << "the " << what << " left programs it started running:" << names;
    endProcesses(left, std::chrono::seconds(2));
  }

  std::set<FoundProcess> suiteBefore_;
  std::set<FoundProcess> testBefore_;
};

// Before main, so the mark is in place before a test starts anything.
// Listeners hear of an end in the reverse of their order: appended after
// the result printer, the check reports before the printer tells the end.
[[maybe_unused]] const bool installed = [] {
  setenv("LUMENO_TEST_RUN", std::to_string(getpid()).c_str(), 1);
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeftProgramsCheck);
  return true;
}();

}  // namespace
}  // namespace lumeno::testing
