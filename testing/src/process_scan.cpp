// Finding and ending the programs a run started; see process_scan.h.
#include "testing/process_scan.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace lumeno::testing {

std::vector<std::string> processStatFields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return {};
  std::istringstream words(stat.substr(nameEnd + 1));
  std::vector<std::string> fields;
  for (std::string field; words >> field;) fields.push_back(field);
  return fields;
}

bool isRunning(pid_t pid) {
  const std::vector<std::string> fields = processStatFields(pid);
  return !fields.empty() && fields[0] != "Z";
}

std::vector<pid_t> processesCarrying(const std::string& variable) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", error)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    if (pid <= 0 || pid == getpid() || !isRunning(pid)) continue;
    std::ifstream environment(entry.path() / "environ", std::ios::binary);
    for (std::string text; std::getline(environment, text, '\0');) {
      if (text != variable) continue;
      found.push_back(pid);
      break;
    }
  }
  return found;
}

std::string programOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string program;
  std::getline(in, program, '\0');
  return program;
}

void endProcesses(const std::vector<pid_t>& pids, std::chrono::milliseconds grace) {
  using Clock = std::chrono::steady_clock;
  const auto anyRunning = [&] {
    for (pid_t pid : pids)
      if (isRunning(pid)) return true;
    return false;
  };
  const auto waitUntilGone = [&](Clock::time_point deadline) {
    while (anyRunning() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  for (pid_t pid : pids)
    if (pid > 0) kill(pid, SIGTERM);
  waitUntilGone(Clock::now() + grace);
  for (pid_t pid : pids)
    if (pid > 0 && isRunning(pid)) kill(pid, SIGKILL);
  // A killed process goes at once; the bound only keeps a number the system
  // gave to a new process meanwhile from holding the caller for good.
  waitUntilGone(Clock::now() + std::chrono::seconds(10));
}

}  // namespace lumeno::testing
