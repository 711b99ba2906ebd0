// What the answer-time tools (fetchery-answer, sonaro-answer) share: a
// program started under /usr/bin/time -v and its report read back, the
// times of the answers its window gives through the test driver, and
// whether a message box shows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/automation_hub.h"

namespace lumeno::answertiming {

using Clock = std::chrono::steady_clock;

double millisecondsOf(Clock::duration duration);

// The answers' times, asked one after another.  A frozen window is waited
// for, so its freeze is what an answer measures.
struct Answers {
  std::vector<double> milliseconds;

  testing::AutomationReply ask(testing::AutomationSession& session, const std::string& question);
  double longest() const;
  double median() const;
};

// The message box's caption and text when one is shown.
std::optional<std::string> shownMessage(testing::AutomationSession& session, Answers& answers);

// Starts `program` with `arguments` under /usr/bin/time -v, its report to
// `report`; -1 when it could not start.
pid_t startTimed(const std::filesystem::path& report, const std::filesystem::path& program,
                 const std::vector<std::string>& arguments = {});
// Whether the process ended within `timeout`.
bool waitExit(pid_t pid, std::chrono::seconds timeout);
// One line of the time report: the text after "NAME: ", "?" without it.
std::string timeReportValue(const std::filesystem::path& report, const std::string& name);
// Prints the peak memory and CPU time of the report.
void printTimeReport(const std::filesystem::path& report);

}  // namespace lumeno::answertiming
