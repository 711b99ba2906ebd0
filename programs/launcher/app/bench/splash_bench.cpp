// The launcher from its start to its splash shown, against the desktop's own
// answer to which program handles a store link (`xdg-mime query default`),
// the question the launcher asks twice as it registers the link schemes.
// Each iteration starts the launcher in a fresh process (offscreen, through
// the test driver), asks it every 2 ms whether the splash is visible, and
// ends it with the programs it started; then runs the query once.
// Counters: the medians of the launcher's and the query's wall times, and
// their ratio.  LUMENO_PROGRAM_FOLDER picks another build's launcher (the
// link handler must be beside it, or the launcher registers nothing).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/automation_hub.h"
#include "testing/median.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;
using lumeno::testing::median;
using Clock = std::chrono::steady_clock;

fs::path programFolder() {
  const char* folder = std::getenv("LUMENO_PROGRAM_FOLDER");
  return folder && *folder ? fs::path(folder) : fs::path(LUMENO_BIN_DIR);
}

// Starts `arguments` in a process group of its own, so that ending it ends
// what it started too, its output kept off the benchmark's; its id, or -1.
pid_t startGroup(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (child > 0) setpgid(child, child);
  return child;
}

void endGroup(pid_t group) {
  kill(-group, SIGKILL);
  int status = 0;
  waitpid(group, &status, 0);
}

// Whether the launcher's splash is visible ("ok CLASS NAME VISIBLE ...").
bool splashVisible(lumeno::testing::AutomationSession& launcher) {
  const lumeno::testing::AutomationReply found = launcher.command("find splash");
  const size_t first = found.status.find(' ');
  const size_t second = first == std::string::npos ? first : found.status.find(' ', first + 1);
  return found.ok && second != std::string::npos && found.status.compare(second + 1, 1, "1") == 0;
}

// Milliseconds from the launcher's start to its splash shown; negative when
// it did not show within ten seconds.
double startToSplash(lumeno::testing::AutomationHub& hub) {
  const Clock::time_point start = Clock::now();
  const pid_t launcher = startGroup({(programFolder() / "OrvikLoader").string(), "/vantiroshelf"});
  if (launcher < 0) return -1;
  double milliseconds = -1;
  if (lumeno::testing::AutomationSession* session = hub.waitForProgram("OrvikLoader", std::chrono::seconds(10))) {
    while (Clock::now() - start < std::chrono::seconds(10)) {
      if (splashVisible(*session)) {
        milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  endGroup(launcher);
  return milliseconds;
}

double queryHandler() {
  const Clock::time_point start = Clock::now();
  const pid_t query = startGroup({"xdg-mime", "query", "default", "x-scheme-handler/vantiroshelf"});
  int status = 0;
  if (query < 0 || waitpid(query, &status, 0) != query || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_StartToSplash(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LUMENO_UNATTENDED", "1", 1);
  lumeno::testing::TemporaryHome home;
  lumeno::testing::AutomationHub hub;
  setenv("LUMENO_AUTOMATION", hub.socketPath().c_str(), 1);
  std::vector<double> splash, query;
  for (auto _ : state) {
    const double launcher = startToSplash(hub);
    const double desktop = queryHandler();
    if (launcher < 0 || desktop < 0) {
      state.SkipWithError(launcher < 0 ? "the splash did not show" : "xdg-mime failed (is xdg-utils installed?)");
      break;
    }
    state.SetIterationTime(launcher / 1000);
    splash.push_back(launcher);
    query.push_back(desktop);
  }
  unsetenv("LUMENO_AUTOMATION");
  state.counters["splash_ms"] = median(splash);
  state.counters["xdg_mime_query_ms"] = median(query);
  state.counters["splash_per_query"] = median(query) > 0 ? median(splash) / median(query) : 0;
}
BENCHMARK(BM_StartToSplash)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
