// The answer-time tools' shared pieces; see answer_timing.h.
#include "answer_timing/answer_timing.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

// Starts a program under the time tool, waits for it, and reads figures back from the report that
// tool leaves. Between start and exit, questions go to the program's window through an automation
// session, and an Answers object gathers how long each one took, from which the longest and the
// median are drawn. The report is looked up by line name, so it is worth reading only after the
// process has ended.
extern char** environ;

namespace lumeno::answertiming {

using namespace std::chrono_literals;

namespace {
constexpr auto kAnswerWait = 600s;
}  // namespace

double millisecondsOf(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

testing::AutomationReply Answers::ask(testing::AutomationSession& session, const std::string& question) {
  // The steady clock brackets the whole command, so time spent waiting on a frozen window counts.
  // The time is kept even when the reply is not ok.
  const auto start = Clock::now();
  testing::AutomationReply reply =
      session.command(question, std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerWait));
  milliseconds.push_back(millisecondsOf(Clock::now() - start));
  return reply;
}

double Answers::longest() const {
  return milliseconds.empty() ? 0 : *std::max_element(milliseconds.begin(), milliseconds.end());
}

double Answers::median() const {
  if (milliseconds.empty()) return 0;
  std::vector<double> sorted = milliseconds;
  // Only the middle element needs its sorted place, and the copy keeps the answers in asking
  // order. An even count gives the upper middle: 10, 20, 30, 40 gives 30.
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  return sorted[sorted.size() / 2];
}

std::optional<std::string> shownMessage(testing::AutomationSession& session, Answers& answers) {
  // Only this question is timed into the answers; the two reads below go straight to the session.
  const testing::AutomationReply found = answers.ask(session, "find .QMessageBox");
  std::istringstream words(found.status);
  std::string className, name, visible;
  words >> className >> name >> visible;
  if (!found.ok || visible != "1") return std::nullopt;
  return session.command("get .QMessageBox windowTitle").status + ": " +
         session.command("get .QMessageBox text").status;
}

pid_t startTimed(const std::filesystem::path& report, const std::filesystem::path& program,
                 const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"/usr/bin/time", "-v", "-o", report.string(), program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must stay unchanged until the spawn
  // returns.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // The pid is that of the time tool, not of the program it runs.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

bool waitExit(pid_t pid, std::chrono::seconds timeout) {
  for (const auto end = Clock::now() + timeout; Clock::now() < end; std::this_thread::sleep_for(50ms)) {
    int status = 0;
    // A match also reaps the child, so a pid can be waited for successfully only once. How it
    // exited is not looked at.
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
  }
  return false;
}

std::string timeReportValue(const std::filesystem::path& report, const std::string& name) {
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) {
    // The name may stand after an indent. With "User time (seconds)" found at 1, the value starts
    // at 1 + 19 + 2 = 22.
    const size_t at = line.find(name + ": ");
    if (at != std::string::npos) return line.substr(at + name.size() + 2);
  }
  return "?";
}

void printTimeReport(const std::filesystem::path& report) {
  std::printf("peak memory: %s kB, CPU: %s s user, %s s system\n",
              timeReportValue(report, "Maximum resident set size (kbytes)").c_str(),
              timeReportValue(report, "User time (seconds)").c_str(),
              timeReportValue(report, "System time (seconds)").c_str());
}

}  // namespace lumeno::answertiming
