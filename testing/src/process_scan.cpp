// Finding and ending the programs a run started; see process_scan.h.
#include "testing/process_scan.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <utility>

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

std::vector<FoundProcess> processesCarrying(const std::string& variable) {
  std::vector<FoundProcess> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    const pid_t pid = static_cast<pid_t>(std::atoi(name.c_str()));
    if (pid <= 0 || pid == getpid() || !isRunning(pid)) continue;
    const std::string environment = readProcessFile(name, "environ");
    for (size_t start = 0; start < environment.size();) {
      const size_t end = environment.find('\0', start);
      const size_t length = (end == std::string::npos ? environment.size() : end) - start;
      if (environment.compare(start, length, variable) == 0) {
        if (const long long started = processStartTime(pid)) found.push_back({pid, started});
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

namespace {

// A handle on a process found, taken only while the number still names
// that process: signals sent through it can reach no other process, and it
// reads as ready once the process has ended.
// (Called through syscall(): the C library's header of these calls lacks C
// linkage in Debian 12.)
class ProcessHandle {
 public:
  explicit ProcessHandle(const FoundProcess& process)
      : descriptor_(static_cast<int>(syscall(SYS_pidfd_open, process.pid, 0))) {
    // Opened first, checked after: a process that ended before the check
    // leaves a handle that stays ended, whoever takes its number next.
    if (descriptor_ >= 0 && processStartTime(process.pid) != process.started) close();
  }
  ~ProcessHandle() { close(); }
  ProcessHandle(ProcessHandle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  ProcessHandle& operator=(ProcessHandle&&) = delete;

  bool running() const {
    if (descriptor_ < 0) return false;
    pollfd ready{descriptor_, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 0;
  }
  void signal(int number) const {
    if (running()) syscall(SYS_pidfd_send_signal, descriptor_, number, nullptr, 0);
  }

 private:
  void close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
  }
  int descriptor_;
};

}  // namespace

void endProcesses(const std::vector<FoundProcess>& processes, std::chrono::milliseconds grace) {
  using Clock = std::chrono::steady_clock;
  std::vector<ProcessHandle> handles;
  for (const FoundProcess& process : processes)
    if (process.pid > 0) handles.emplace_back(process);
  const auto anyRunning = [&] {
    return std::any_of(handles.begin(), handles.end(), [](const ProcessHandle& handle) { return handle.running(); });
  };
  const auto waitUntilGone = [&](Clock::time_point deadline) {
    while (anyRunning() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  for (const ProcessHandle& handle : handles) handle.signal(SIGTERM);
  waitUntilGone(Clock::now() + grace);
  for (const ProcessHandle& handle : handles) handle.signal(SIGKILL);
  // A killed process goes at once; the bound only keeps one that cannot end
  // (stopped in the kernel) from holding the caller for good.
  waitUntilGone(Clock::now() + std::chrono::seconds(10));
}

}  // namespace lumeno::testing
