// Spawning the store simulator for tests; see store_simulator.h.
#include "testing/store_simulator.h"

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/text.h"

// Runs the storesim program as a child for the lifetime of one object and gives tests its address,
// its request log and its fault switches. The constructor starts the child and blocks until it has
// printed its address, so a constructed object can be asked at once. Requests and faults then go
// over HTTP, while the log is read from a file in the object's scratch folder. The destructor ends
// the child and waits for it.
extern char** environ;

namespace lumeno::testing {
namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "store simulator: %s\n", message.c_str());
  std::abort();
}

// The environment variable wins; otherwise /b/tests/some_test gives /b/bin. readlink writes no
// terminating zero, so the string is built from the returned length.
std::filesystem::path programFolder() {
  if (const char* folder = std::getenv("LUMENO_PROGRAM_FOLDER")) return folder;
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) fail("cannot find the program folder");
  // Test programs live in build/tests, beside build/bin.
  return std::filesystem::path(std::string(buffer, size_t(length))).parent_path().parent_path() / "bin";
}

// Reads one line from a pipe, byte by byte so nothing past it is consumed.
bool readLine(int descriptor, std::string& line) {
  line.clear();
  char c = 0;
  while (read(descriptor, &c, 1) == 1) {
    if (c == '\n') return true;
    line += c;
  }
  // The input ended or failed before a line end; what came so far stays in the line.
  return false;
}

}  // namespace

std::filesystem::path StoreSimulatorProcess::defaultFixtures() {
  return programFolder().parent_path() / "storesim-fixtures";
}

// logFile_ is built from scratch_, so scratch_ must be declared before it in the class.
StoreSimulatorProcess::StoreSimulatorProcess(StoreSimulatorOptions options)
    : fixtures_(options.fixtures.empty() ? defaultFixtures() : options.fixtures),
      logFile_(scratch_.path() / "requests.log") {
  const std::string program = (programFolder() / "storesim").string();
  // Port 0 leaves the choice to the system, so the real port is known only from the address line
  // read below.
  std::vector<std::string> arguments = {program, "--fixtures", fixtures_.string(), "--port",
                                        "0",     "--log",      logFile_.string()};
  if (options.tls) {
    arguments.insert(arguments.end(), {"--tls", "--cert-dir", scratch_.path().string()});
  }
  for (const auto& fault : options.faults) arguments.insert(arguments.end(), {"--fault", fault});
  std::vector<char*> argv;
  // These pointers reach into the strings of the vector, so arguments must be complete by now: a
  // later insert could move them.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int pipe[2];
  if (::pipe(pipe) != 0) fail("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this end open, a child that died early would never show as end of input,
  // and readLine would block.
  close(pipe[1]);
  if (spawned != 0) fail("cannot start " + program);
  // The first line is the address; with TLS the second names the certificate.
  std::string line;
  if (!readLine(pipe[0], address_)) fail("it ended before it listened (see its error output)");
  if (options.tls) {
    if (!readLine(pipe[0], line) || line.rfind("certificate ", 0) != 0) fail("no certificate line");
    // The prefix "certificate " is 12 characters long, so what remains is the path.
    certificate_ = line.substr(12);
  }
  close(pipe[0]);
}

StoreSimulatorProcess::~StoreSimulatorProcess() {
  // Zero or a negative number would make kill signal a whole group of processes.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::string StoreSimulatorProcess::host() const { return address_.substr(address_.find("://") + 3); }

int StoreSimulatorProcess::port() const { return std::atoi(address_.substr(address_.rfind(':') + 1).c_str()); }

std::u16string StoreSimulatorProcess::url16(std::string_view pathAndQuery) const {
  return utf8ToUtf16(url(pathAndQuery));
}

// Reads the file afresh on each call, so later calls see later requests; a log that cannot be
// opened gives an empty list.
std::vector<std::string> StoreSimulatorProcess::logLines() const {
  std::vector<std::string> lines;
  std::ifstream in(logFile_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> StoreSimulatorProcess::routesServed() const {
  std::vector<std::string> routes;
  for (const auto& line : logLines()) {
    const size_t at = line.find("\"route\":\"");
    if (at == std::string::npos) continue;
    // The searched text is 9 characters long, so start is the first character of the route's name.
    const size_t start = at + 9;
    routes.push_back(line.substr(start, line.find('"', start) - start));
  }
  return routes;
}

std::vector<std::string> StoreSimulatorProcess::requestsOf(std::string_view route) const {
  // The closing quote makes the whole name match: shelf.list does not find shelf.list2.
  const std::string field = "\"route\":\"" + std::string(route) + "\"";
  std::vector<std::string> lines;
  for (const auto& line : logLines()) {
    if (line.find(field) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

bool StoreSimulatorProcess::get(const std::string& pathAndQuery) {
  httplib::Client client(address_);
  // The simulator's own certificate is made the trusted root, so that the client's check of the
  // server passes.
  if (!certificate_.empty()) client.set_ca_cert_path(certificate_.c_str());
  const auto result = client.Get(pathAndQuery.c_str());
  // The result is empty when no answer came, so it is tested before its status.
  return result && result->status == 200;
}

bool StoreSimulatorProcess::setFault(std::string_view name, std::string_view route, long value, int count) {
  return get("/_storesim/fault?name=" + std::string(name) + "&route=" + std::string(route) +
             "&value=" + std::to_string(value) + "&count=" + std::to_string(count));
}

bool StoreSimulatorProcess::clearFaults() { return get("/_storesim/clear"); }

namespace {
// A day: longer than any test runs.
constexpr long kHoldMilliseconds = 24L * 60 * 60 * 1000;
}  // namespace

// The stall and the client's time-out get the same day-long value, so the transfer hangs instead
// of being given up. held_ keeps whether the simulator accepted the fault.
HeldTransfer::HeldTransfer(StoreSimulatorProcess& simulator, std::string_view route, int count)
    : patientClient_("LUMENO_HTTP_STALL_MS", std::to_string(kHoldMilliseconds)),
      held_(simulator.setFault("stall", route, kHoldMilliseconds, count)) {}

}  // namespace lumeno::testing
