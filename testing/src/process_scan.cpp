// Finding and ending the programs a run started; see process_scan.h.
#include "testing/process_scan.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace lumeno::testing {

namespace {

// A file of /proc/<pid>/ read whole; empty once the process has gone.  Read
// with the system's calls: a process that ends during the read makes the
// read fail, which a stream would turn into an exception.
std::string readProcessFile(const std::string& pid, const char* name) {
  const std::string path = "/proc/" + pid + "/" + name;
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return {};
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(file, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(buffer, static_cast<size_t>(count));
  }
  ::close(file);
  return text;
}

// The fields of /proc/<pid>/stat after the program's name (which may hold
// blanks): the state first; none when the process is gone.
std::vector<std::string> processStatFields(pid_t pid) {
  const std::string stat = readProcessFile(std::to_string(pid), "stat");
  const size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return {};
  std::istringstream words(stat.substr(nameEnd + 1));
  std::vector<std::string> fields;
  for (std::string field; words >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

bool isRunning(pid_t pid) {
  const std::vector<std::string> fields = processStatFields(pid);
  return !fields.empty() && fields[0] != "Z";
}

long long processStartTime(pid_t pid) {
  const std::vector<std::string> fields = processStatFields(pid);
  // The start time is field 22 of the whole line, 20 after the name.
  return fields.size() > 19 ? std::atoll(fields[19].c_str()) : 0;
}

std::vector<pid_t> processesCarrying(const std::string& variable) {
  std::vector<pid_t> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    const pid_t pid = static_cast<pid_t>(std::atoi(name.c_str()));
    if (pid <= 0 || pid == getpid() || !isRunning(pid)) continue;
    const std::string environment = readProcessFile(name, "environ");
    for (size_t start = 0; start < environment.size();) {
      const size_t end = environment.find('\0', start);
      const size_t length = (end == std::string::npos ? environment.size() : end) - start;
      if (environment.compare(start, length, variable) == 0) {
        found.push_back(pid);
        break;
      }
      start += length + 1;
    }
  }
  return found;
}

std::vector<std::string> commandLine(pid_t pid) {
  // The arguments, each ended by a zero.
  const std::string line = readProcessFile(std::to_string(pid), "cmdline");
  std::vector<std::string> arguments;
  for (size_t start = 0; start < line.size();) {
    const size_t end = std::min(line.find('\0', start), line.size());
    arguments.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

std::string programOf(pid_t pid) {
  const std::vector<std::string> arguments = commandLine(pid);
  return arguments.empty() ? std::string() : arguments.front();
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
