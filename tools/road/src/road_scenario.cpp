// The road's stage and its runner (road_scenario.h): the simulator over a
// fixture library with the road's update, the home, the program folder,
// the environment every program inherits, and the timing and shots of the
// steps.  The steps themselves are in road_steps.cpp.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "db/vantiro_registry.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "road_context.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "update/testing/stamped_file.h"
#include "updateset/update_set.h"

extern char** environ;

namespace lumeno::road {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The build's fixture library with its update server replaced by one that
// offers a single new file: the road's update must not swap the real
// programs for the fixture's stand-ins.
fs::path makeFixtures(const fs::path& programs, const fs::path& folder) {
  const fs::path source = programs.parent_path() / "storesim-fixtures";
  const fs::path fixtures = folder / "fixtures";
  fs::create_directories(fixtures);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
    const fs::path target = fixtures / fs::relative(entry.path(), source);
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else {
      fs::create_symlink(entry.path(), target);
    }
  }
  fs::remove_all(fixtures / "update");
  const fs::path files = folder / "update-source";
  update::testing::writeStampedFile(files / "lumeno" / "road-update.dat", update::VersionNumbers{{1, 0, 0, 3}},
                                    "Lumeno road update 1.0.0.3\n");
  const fs::path key = source / "update" / "signing-key.pem";
  const std::string error =
      updateset::writeUpdateSet({files, fixtures / "update", "{server}/pc", "{server}/pc/lumeno/notice.htm", key});
  if (!error.empty()) throw RoadFailure("cannot make the road's update: " + error);
  fs::copy_file(key, fixtures / "update" / "signing-key.pem");
  std::ofstream(fixtures / "update" / "lumeno" / "notice.htm")
      << "<html><head><meta charset=\"utf-8\"><title>업데이트</title></head><body><p>루메노를 업데이트하는 "
         "중입니다.</p></body></html>\n";
  return fixtures;
}

// A program folder the launcher may update: links to every built file,
// which the update replaces or joins without touching the build.
void makeProgramFolder(const fs::path& built, const fs::path& folder) {
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(built)) fs::create_symlink(entry.path(), folder / entry.path().filename());
}

// On the user's display the display's authority file stays the user's:
// the home the programs see is the demo's.
void keepDisplayAuthority() {
  const char* home = std::getenv("HOME");
  if (!home || std::getenv("XAUTHORITY")) return;
  const fs::path authority = fs::path(home) / ".Xauthority";
  if (fs::exists(authority)) setenv("XAUTHORITY", authority.c_str(), 1);
}

// The public half of the update server's signing key, as the launcher's
// settings hold it: the key's DER form in base64.
std::string publicKeyOf(const fs::path& privateKey) {
  const std::string pem = readText(privateKey);
  std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
  unsigned char* der = nullptr;
  const int length = key ? i2d_PUBKEY(key.get(), &der) : -1;
  if (length <= 0) throw RoadFailure("cannot read the update signing key");
  std::string text(4 * ((length + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), der, length);
  OPENSSL_free(der);
  text.resize(static_cast<size_t>(written));
  return text;
}

constexpr char16_t kStoreKey[] = u"Software\\Lumeno\\Store";
constexpr const char16_t* kStoreHostNames[] = {u"WebHost", u"XmlHost", u"BookImageHost", u"SerialImageHost"};
constexpr const char16_t* kUpdaterKeys[] = {u"Server", u"PublicKey", u"AutoRun"};

// The settings a user pointing the system at this store would make: the
// store's hosts, the update server with its key, and the remembered log-in.
// The hosts, the update server and its key hold for the run only: when it
// ends, the home gets back what it held before, so that nothing started
// there later (a launcher started by hand in the demo's home) reaches for
// the simulator, or trusts an update signed with its test-only key.
class SimulatorSettings {
 public:
  SimulatorSettings(const testing::StoreSimulatorProcess& store, const fs::path& fixtures, bool autoRunUpdate)
      : updaterFile_(fs::path(std::getenv("XDG_DATA_HOME")) / "Lumeno" / "setinfo.ini") {
    for (const char16_t* name : kStoreHostNames)
      hosts_.emplace_back(name, readRegistryValue(RegistryRoot::CurrentUser, kStoreKey, name));
    const std::vector<std::u16string> present = getPrivateProfileKeyNames(u"Updater", updaterFile_);
    for (const char16_t* key : kUpdaterKeys) {
      std::optional<std::u16string> value;
      if (std::find(present.begin(), present.end(), key) != present.end())
        value = getPrivateProfileString(u"Updater", key, u"", updaterFile_);
      updater_.push_back({u"Updater", key, value});
    }

    const std::u16string host = utf8ToUtf16(store.host());
    for (const char16_t* name : kStoreHostNames)
      writeRegistryValue(RegistryRoot::CurrentUser, kStoreKey, name, RegistryValue::string(host));
    fs::create_directories(updaterFile_.parent_path());
    const std::vector<PrivateProfileEntry> updater = {
        {u"Updater", u"Server", host},
        {u"Updater", u"PublicKey", utf8ToUtf16(publicKeyOf(fixtures / "update" / "signing-key.pem"))},
        {u"Updater", u"AutoRun", autoRunUpdate ? u"1" : u"0"}};
    if (!writePrivateProfileStrings(updater, updaterFile_)) throw RoadFailure("cannot write the update settings");
    FW::RefPtr<VantiroRegistry> shelfSettings = VantiroRegistry::create();
    shelfSettings->saveLoginId(true, utf8ToUtf16(kMemberId));
    shelfSettings->saveAutoLogin(true, utf8ToUtf16(kMemberId), utf8ToUtf16(kMemberPassword));
    // The list view: one row per book, which the road picks by place.
    shelfSettings->setThumbnailView(false);
  }
  ~SimulatorSettings() {
    for (const auto& [name, value] : hosts_) {
      if (value)
        writeRegistryValue(RegistryRoot::CurrentUser, kStoreKey, name, *value);
      else
        deleteRegistryValue(RegistryRoot::CurrentUser, kStoreKey, name);
    }
    writePrivateProfileStrings(updater_, updaterFile_);
  }
  SimulatorSettings(const SimulatorSettings&) = delete;
  SimulatorSettings& operator=(const SimulatorSettings&) = delete;

 private:
  fs::path updaterFile_;
  std::vector<std::pair<const char16_t*, std::optional<RegistryValue>>> hosts_;
  std::vector<PrivateProfileEntry> updater_;
};

// The last lines the programs wrote, for a road that failed.
void reportLogEnd(const fs::path& log, const std::function<void(const std::string&)>& report) {
  std::istringstream text(readText(log));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  constexpr size_t kShown = 40;
  report("the programs' output (" + log.string() + "), its end:");
  for (size_t i = lines.size() > kShown ? lines.size() - kShown : 0; i < lines.size(); ++i) report("  " + lines[i]);
}

}  // namespace

pid_t RoadContext::start(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string path = (programs / program).string();
  std::vector<std::string> words = {path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The programs' own output (and that of the programs they start) goes to
  // the log, which a failed road shows the end of.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!log.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw RoadFailure("cannot start " + program);
  started.push_back(pid);
  return pid;
}

int RoadContext::waitExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (ended < 0 || Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(50ms);
  }
}

testing::AutomationSession& RoadContext::connect(const std::string& program, std::chrono::milliseconds timeout) {
  testing::AutomationSession* found = nullptr;
  if (!hub) throw RoadFailure(program + " did not start");
  waitUntil([&] { return (found = hub->waitForProgram(program, 200ms)) != nullptr; }, program + " to start", timeout);
  sessions[program] = found;
  return *found;
}

testing::AutomationSession& RoadContext::session(const std::string& program) {
  const auto found = sessions.find(program);
  if (found == sessions.end()) throw RoadFailure(program + " is not running");
  return *found->second;
}

testing::AutomationReply RoadContext::must(testing::AutomationSession& session, const std::string& command) {
  testing::AutomationReply reply = session.command(command);
  if (!reply.ok) throw RoadFailure(session.program() + ": \"" + command + "\" failed: " + reply.status);
  return reply;
}

void RoadContext::waitVisible(testing::AutomationSession& session, const std::string& target,
                              std::chrono::milliseconds timeout) {
  waitUntil([&] { return session.waitVisible(target, 200ms); }, session.program() + " showing " + target, timeout);
}

void RoadContext::waitUntil(const std::function<bool()>& done, const std::string& what,
                            std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // A message that shows as the wait ends still ends the step: the step
    // must not go on past its fault.
    const bool finished = done();
    if (faultMessageShows()) throw RoadFailure("the step ended in \"" + fault->expectedMessage + "\"");
    if (finished) return;
    if (Clock::now() >= deadline) throw RoadFailure("timed out waiting for " + what);
    std::this_thread::sleep_for(100ms);
  }
}

void RoadContext::shot(testing::AutomationSession& session, const std::string& target, const std::string& name) {
  if (options.shots.empty()) return;
  char number[16];
  std::snprintf(number, sizeof number, "%02d-", ++shotCount);
  const fs::path file = options.shots / (number + name + ".png");
  must(session, "grab " + target + " " + file.string());
  step->shots.push_back(file);
}

bool RoadContext::showsText(testing::AutomationSession& session, const std::string& text) {
  const testing::AutomationReply windows = session.command("windows");
  for (const std::string& line : windows.lines) {
    // "window CLASS NAME VISIBLE X Y W H CAPTION"
    std::istringstream words(line);
    std::string word, className, name, visible;
    words >> word >> className >> name >> visible;
    if (visible != "1") continue;
    if (line.find(text) != std::string::npos) return true;
    // A window without an objectName (a toast) is found by its class.
    const testing::AutomationReply tree = session.command("tree " + (name != "-" ? name : "." + className));
    for (const std::string& entry : tree.lines)
      if (entry.find(text) != std::string::npos) return true;
  }
  return false;
}

void RoadContext::shotWindows(const std::string& name) {
  for (const auto& [program, session] : sessions) {
    const testing::AutomationReply windows = session->command("windows", 5s);
    for (const std::string& line : windows.lines) {
      std::istringstream words(line);
      std::string word, className, objectName, visible;
      words >> word >> className >> objectName >> visible;
      if (options.report) options.report(program + ": " + line);
      if (visible == "1") {
        const std::string target = objectName != "-" ? objectName : "." + className;
        try {
          shot(*session, target, name + "-" + program + "-" + (objectName != "-" ? objectName : className));
        } catch (const RoadFailure&) {
        }
      }
    }
  }
}

bool RoadContext::anyShows(const std::string& text) {
  for (const auto& [program, session] : sessions)
    if (showsText(*session, text)) return true;
  return false;
}

bool RoadContext::faultMessageShows() {
  if (!fault || fault->expectedMessage.empty()) return false;
  if (!faultMessageSeen && anyShows(fault->expectedMessage)) {
    faultMessageSeen = true;
    shotWindows("fault");
  }
  return faultMessageSeen;
}

void RoadContext::stopPrograms() {
  // What is left running (the shelf, or a program of a failed step) is
  // ended here.  The programs the started ones started are not all known by
  // a driver session (a reader the shelf opens by itself once its downloads
  // end, a second reader of a repeated double click), and one left running
  // would hold what it inherited for as long as the machine lives: every
  // process that carries this road's driver socket is ended too.  A program
  // may start another until it has ended itself, so the search is made
  // again until it finds none.
  std::vector<pid_t> known = started;
  for (const auto& [program, session] : sessions) known.push_back(session->pid());
  for (pid_t pid : known)
    if (pid > 0 && kill(pid, 0) == 0) kill(pid, SIGTERM);
  for (pid_t pid : started) waitExit(pid, 10s);
  if (!hub) return;
  const std::string mark = "LUMENO_AUTOMATION=" + hub->socketPath().string();
  for (std::vector<testing::FoundProcess> left = testing::processesCarrying(mark); !left.empty();
       left = testing::processesCarrying(mark)) {
    // Not this process's children: they are given a moment, then killed,
    // and the road ends only once they are gone, so a next run on the same
    // home never meets a shelf still holding its single-instance lock.
    testing::endProcesses(left, 500ms);
  }
}

const std::vector<std::string>& RoadStepNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const RoadStep& step : RoadSteps()) list.push_back(step.name);
    return list;
  }();
  return names;
}

namespace {

volatile sig_atomic_t interrupted = 0;

// What both runs set up: the home, the simulator over the road's fixture
// library with the settings pointed at it, and the writable program folder.
// A driven run has a runtime folder of its own, so no program of another run
// on the machine (a shelf holding its one-per-user lock) answers for its
// programs; the user's own run keeps the session's.
struct Stage {
  Stage(const RoadOptions& options, bool offscreen, bool driven) {
    built = fs::absolute(options.programs.empty() ? programFolder() : options.programs);
    if (!offscreen) keepDisplayAuthority();
    home = std::make_unique<testing::TemporaryHome>(options.home, driven);
    if (offscreen) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path fixtures = makeFixtures(built, scratch.path());
    testing::StoreSimulatorOptions storeOptions;
    storeOptions.fixtures = fixtures;
    storeOptions.tls = true;
    store = std::make_unique<testing::StoreSimulatorProcess>(storeOptions);
    setenv("LUMENO_CA_FILE", store->certificateFile().c_str(), 1);
    settings = std::make_unique<SimulatorSettings>(*store, fixtures, options.autoRunUpdate);
    if (options.installed.empty()) {
      programs = scratch.path() / "programs";
      makeProgramFolder(built, programs);
      programFolderSetting.emplace("LUMENO_PROGRAM_FOLDER", programs.string());
    } else {
      // An installed folder is found by its programs themselves, as on a
      // machine the package was installed on.
      programs = fs::absolute(options.installed);
      programFolderSetting.emplace("LUMENO_PROGRAM_FOLDER", std::nullopt);
    }
  }

  testing::ScratchFolder scratch;
  fs::path built, programs;
  std::unique_ptr<testing::TemporaryHome> home;
  std::unique_ptr<testing::StoreSimulatorProcess> store;
  // Gone before the home, whose settings it puts back.
  std::unique_ptr<SimulatorSettings> settings;
  // The programs find each other in the stage's program folder; once the
  // folder is gone, the caller's setting is back.
  std::optional<testing::ScopedEnvironment> programFolderSetting;
};

}  // namespace

RoadResult RunRoad(const RoadOptions& options) {
  const auto report = [&](const std::string& line) {
    if (options.report) options.report(line);
  };
  if (!options.shots.empty()) fs::create_directories(options.shots);
  Stage stage(options, !options.onDisplay, true);
  testing::StoreSimulatorProcess& store = *stage.store;
  testing::AutomationHub hub(stage.scratch.path());
  setenv("LUMENO_AUTOMATION", hub.socketPath().c_str(), 1);
  // The audio-book player plays into a file the road reads back.
  const fs::path soundCapture = stage.scratch.path() / "sound.raw";
  testing::ScopedEnvironment soundDevice("LUMENO_PCM_DEVICE", "file:FILE=" + soundCapture.string() + ",FORMAT=raw");
  report("store simulator: " + store.address() + ", home: " + stage.home->path().string());

  RoadResult result;
  RoadContext context{options, stage.programs, stage.home->path(), store, &hub};
  // Whatever way the run ends, a step's failure or anything thrown.
  const struct StopAtEnd {
    RoadContext& context;
    ~StopAtEnd() { context.stopPrograms(); }
  } stopAtEnd{context};
  context.log = stage.scratch.path() / "programs.log";
  context.soundCapture = soundCapture;
  result.passed = true;
  const std::vector<RoadStep>& steps = options.onDisplay   ? DesktopSteps()
                                       : options.shelfOnly ? ShelfOnlySteps()
                                                           : RoadSteps();
  // Every fault is set before the first step: the programs start one
  // another (the link handler the launcher, the launcher the shelf), so the
  // request a step's fault aims at may come while an earlier step is still
  // being checked.  A fault names a route no earlier step asks for.
  std::string refused;
  for (const RoadFault& fault : options.faults)
    if (!store.setFault(fault.name, fault.route, fault.value, fault.count)) refused = fault.name;
  for (const RoadStep& step : steps) {
    RoadStepResult& outcome = result.steps.emplace_back();
    outcome.name = step.name;
    context.step = &outcome;
    const RoadFault* fault = nullptr;
    for (const RoadFault& candidate : options.faults)
      if (candidate.step == step.name) fault = &candidate;
    context.fault = fault;
    const auto began = Clock::now();
    try {
      if (!refused.empty()) throw RoadFailure("the simulator refused the fault " + refused);
      step.run(context);
      outcome.passed = true;
    } catch (const RoadFailure& failure) {
      outcome.failure = failure.what();
    }
    // A fault's step passes when it ends in the fault's message instead
    // (which may come a moment after the step's last wait) and the fault
    // hit a request: a notice shown on the way proves nothing before that.
    if (fault) {
      const std::string route = fault->route.substr(0, fault->route.find('@'));
      const auto hit = [&] { return route == "*" || !store.requestsOf(route).empty(); };
      const auto deadline = Clock::now() + kStepWait;
      while (!(context.faultMessageShows() && hit()) && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
      outcome.passed = context.faultMessageSeen && hit();
      if (!outcome.passed)
        outcome.failure = "no window shows \"" + fault->expectedMessage + "\" after a request of " + fault->route +
                          " (" + outcome.failure + ")";
    }
    outcome.time = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began);
    report(step.name + ": " + std::to_string(outcome.time.count()) + " ms" +
           (outcome.passed ? "" : " - FAILED: " + outcome.failure));
    if (!outcome.passed || fault || step.name == options.stopAfter) {
      result.passed = outcome.passed;
      if (!outcome.passed) {
        reportLogEnd(context.log, report);
        std::string routes;
        for (const std::string& line : store.logLines()) routes += "\n  " + line.substr(0, 300);
        report("the store's requests:" + routes);
        context.shotWindows("failed");
      }
      break;
    }
  }
  return result;
}

int RunDesktopShelf(const RoadOptions& options) {
  Stage stage(options, false, false);
  if (options.report) {
    options.report("store simulator: " + stage.store->address() + ", home: " + stage.home->path().string());
    options.report("its certificate (LUMENO_CA_FILE): " + stage.store->certificateFile().string());
  }
  RoadContext context{options, stage.programs, stage.home->path(), *stage.store, nullptr};
  // An interrupt (a Ctrl-C in the terminal, which the shelf gets too) or a
  // termination ends the shelf and then this run, so the home's settings
  // are put back whichever way the person ends the demo.
  struct sigaction noted {};
  noted.sa_handler = [](int) { interrupted = 1; };
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &noted, nullptr);
  const pid_t shelf = context.start("VantiroShelf", ShelfArgumentsForTheMembersList(context));
  for (;;) {
    const int status = context.waitExit(shelf, 200ms);
    if (status != -1 || kill(shelf, 0) != 0) return status;
    if (interrupted) {
      kill(shelf, SIGTERM);
      return context.waitExit(shelf, 10s);
    }
  }
}

}  // namespace lumeno::road
