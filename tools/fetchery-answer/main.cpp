// fetchery-answer [--fault SWITCH]... [--fixtures DIR] [--shots DIR] [--wait SECONDS]
//
// How the bulk downloader's window holds up while a hostile store list
// arrives.  Starts the store simulator with the fault switches given (its
// "NAME[:ROUTE][=VALUE][*COUNT]" form, e.g.
// "many_rows:catalogue.product_list=100000"), over the build's fixture
// library or the one given, in a temporary home whose store settings point
// at it, then Fetchery under /usr/bin/time -v, driven through
// its test driver: logs in as the fixture's member and, every 100 ms until
// the product list or a message box shows (or --wait seconds, 200 by
// default, have passed), asks the window a question and times the answer.
// Prints when the list or the message showed, how many answers came and the
// longest and median of them, and the program's peak memory and CPU time.
// With --shots, the screen of $DISPLAY (import -window root) two seconds
// into the loading and at the end, as DIR/loading.png and DIR/end.png.
//
// short-rows/ beside this file is a store whose one product row is as short
// as a row can be: with "many_rows:catalogue.product_list=700000" its list
// is 31 MB, just within the client's text cap, and as many rows as such a
// list can hold.
//
// The HTTP client's settings (LUMENO_HTTP_DEADLINE_MS, ...) reach the
// program from this tool's environment.  Run it on a release build: the
// figures of a sanitizer build say little.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "answer_timing/answer_timing.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/automation_hub.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace {

using namespace std::chrono_literals;
using namespace lumeno::answertiming;
using lumeno::testing::AutomationReply;
using lumeno::testing::AutomationSession;

constexpr auto kQuestionPitch = 100ms;

struct Options {
  std::vector<std::string> faults;
  std::filesystem::path fixtures;
  std::string shots;
  std::chrono::seconds wait{200};
};

std::optional<Options> readOptions(int argc, char** argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string option = argv[index];
    if (index + 1 >= argc) return std::nullopt;
    const std::string value = argv[++index];
    if (option == "--fault") {
      options.faults.push_back(value);
    } else if (option == "--fixtures") {
      options.fixtures = value;
    } else if (option == "--shots") {
      options.shots = value;
    } else if (option == "--wait") {
      const long seconds = std::strtol(value.c_str(), nullptr, 10);
      if (seconds <= 0) return std::nullopt;
      options.wait = std::chrono::seconds(seconds);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

int shownLines(AutomationSession& session, Answers& answers) {
  const AutomationReply reply = answers.ask(session, "get productList topLevelItemCount");
  return reply.ok ? std::atoi(reply.status.c_str()) : 0;
}

void screenShot(const Options& options, const char* name) {
  if (options.shots.empty()) return;
  const std::string command = "import -window root '" + options.shots + "/" + name + ".png'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "fetchery-answer: no screen shot %s\n", name);
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = readOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: fetchery-answer [--fault SWITCH]... [--fixtures DIR] [--shots DIR] [--wait SECONDS]\n");
    return 2;
  }
  lumeno::testing::TemporaryHome home;
  lumeno::testing::StoreSimulatorOptions storeOptions;
  storeOptions.tls = true;
  storeOptions.faults = options->faults;
  storeOptions.fixtures = options->fixtures;
  lumeno::testing::StoreSimulatorProcess store(storeOptions);
  setenv("LUMENO_CA_FILE", store.certificateFile().c_str(), 1);
  lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                             lumeno::RegistryValue::string(lumeno::utf8ToUtf16(store.host())));
  lumeno::testing::AutomationHub hub;
  setenv("LUMENO_AUTOMATION", hub.socketPath().c_str(), 1);
  lumeno::testing::ScratchFolder scratch;
  const auto report = scratch.path() / "time.txt";
  const pid_t timed = startTimed(report, lumeno::programFolder() / "Fetchery");
  AutomationSession* session = timed > 0 ? hub.waitForProgram("Fetchery", 60s) : nullptr;
  if (!session || !session->waitVisible("userId", 60s)) {
    std::fprintf(stderr, "fetchery-answer: Fetchery did not start\n");
    return 1;
  }
  for (const char* step : {"type userId reader", "type password reader-pass", "click loginButton"}) {
    if (!session->command(step).ok) {
      std::fprintf(stderr, "fetchery-answer: \"%s\" was refused\n", step);
      return 1;
    }
  }

  const auto start = Clock::now();
  Answers answers;
  std::optional<std::string> message;
  int lines = 0;
  bool loadingShot = false;
  auto next = start;
  while (Clock::now() - start < options->wait) {
    std::this_thread::sleep_until(next);
    next += kQuestionPitch;
    lines = shownLines(*session, answers);
    message = shownMessage(*session, answers);
    if (lines > 0 || message) break;
    if (!loadingShot && Clock::now() - start > 2s) {
      screenShot(*options, "loading");
      loadingShot = true;
    }
  }
  const double shownAfter = millisecondsOf(Clock::now() - start) / 1000;
  screenShot(*options, "end");

  if (message) {
    std::printf("message after %.1f s: %s\n", shownAfter, message->c_str());
    session->command("key .QMessageBox Return");
  } else if (lines > 0) {
    std::printf("list of %d lines after %.1f s\n", lines, shownAfter);
  } else {
    std::printf("neither list nor message after %.1f s\n", shownAfter);
  }
  std::printf("answers: %zu, longest %.0f ms, median %.0f ms\n", answers.milliseconds.size(), answers.longest(),
              answers.median());
  session->command("close fetchery");
  if (!waitExit(timed, 30s)) {
    std::fprintf(stderr, "fetchery-answer: Fetchery did not end; stopped\n");
    kill(session->pid(), SIGKILL);
    waitExit(timed, 30s);
  }
  printTimeReport(report);
  return 0;
}
