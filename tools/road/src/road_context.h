// What the road's steps share: the simulator, the driver's hub, the
// program folder and home the programs run in, and the helpers a step uses
// to start a program, wait for its window, write a shot and fail.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "road/road_scenario.h"
#include "testing/automation_hub.h"
#include "testing/process_scan.h"
#include "testing/state_wait.h"
#include "testing/store_simulator.h"

namespace lumeno::road {

using namespace std::chrono_literals;

// A step that did not reach its end.
struct RoadFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The member whose library the road reads, and the store link it starts with.
inline constexpr const char* kMemberId = "reader";
inline constexpr const char* kMemberPassword = "reader-pass";
inline constexpr const char* kMemberNumber = "1000001";
// The store's address of the member's library list (after the host).
inline const std::string kMemberListPath = std::string("/xml/shelvane_list.asp?member_num=") + kMemberNumber;

// How long a program may take to come up or a step to end: the tests' one
// limit, which the sanitizer build on a busy machine stays within; the road
// does not wait longer for anything.
inline constexpr std::chrono::milliseconds kProgramStart = testing::kStateWaitLimit;
inline constexpr std::chrono::milliseconds kStepWait = testing::kStateWaitLimit;

struct RoadContext {
  const RoadOptions& options;
  std::filesystem::path programs;  // the writable program folder the programs run from
  std::filesystem::path home;
  testing::StoreSimulatorProcess& store;
  testing::AutomationHub* hub;  // none on the user's display
  std::filesystem::path log{};     // the programs' output; empty: the road's own
  RoadStepResult* step = nullptr;
  int shotCount = 0;
  std::vector<pid_t> started{};
  // The latest session of each program.
  std::map<std::string, testing::AutomationSession*> sessions{};
  // The fault switched on for the running step, and whether its message
  // was seen (the waits end once it is).
  const RoadFault* fault = nullptr;
  bool faultMessageSeen = false;
  // Where the audio-book player's sound goes (a raw PCM file); empty: the
  // user's sound device.
  std::filesystem::path soundCapture{};
  // The page the reader was left at, which reopening the book must show.
  int readerPage = -1;

  // Starts a program of the program folder with these arguments.
  pid_t start(const std::string& program, const std::vector<std::string>& arguments);
  // Waits for the exit of a program the road started; its exit status, or
  // -1 when it did not end in time.
  int waitExit(pid_t pid, std::chrono::milliseconds timeout);
  // The next session of `program` (a new start of it).
  testing::AutomationSession& connect(const std::string& program, std::chrono::milliseconds timeout = kProgramStart);
  // The latest session of `program`.
  testing::AutomationSession& session(const std::string& program);
  // Sends a command that must be answered ok; its reply.
  testing::AutomationReply must(testing::AutomationSession& session, const std::string& command);
  void waitVisible(testing::AutomationSession& session, const std::string& target,
                   std::chrono::milliseconds timeout = kStepWait);
  // Waits until `done` holds, asking again every 100 ms; fails with `what`,
  // or once the running step's fault message shows.
  void waitUntil(const std::function<bool()>& done, const std::string& what,
                 std::chrono::milliseconds timeout = kStepWait);
  // Writes `target` of `session` as the step's next shot (with a shot folder).
  void shot(testing::AutomationSession& session, const std::string& target, const std::string& name);
  // Whether a visible window of `session` shows `text` (its caption or a
  // widget's text).
  bool showsText(testing::AutomationSession& session, const std::string& text);
  // Reports every window of every program driven and writes the visible
  // ones (with a shot folder).
  void shotWindows(const std::string& name);
  // Whether a window of any program the road drove shows `text`.
  bool anyShows(const std::string& text);
  // Whether the running step's fault message shows or was seen; the first
  // time it is seen, every window is written.
  bool faultMessageShows();
  // Ends the programs still running, those the started ones started
  // included, whatever the run's outcome.
  void stopPrograms();
  void require(bool condition, const std::string& what) {
    if (!condition) throw RoadFailure(what);
  }
};

// The steps, in the road's order.
struct RoadStep {
  std::string name;
  void (*run)(RoadContext&);
};
const std::vector<RoadStep>& RoadSteps();
// The shelf alone: its start with the member's list, then the road's log-in.
const std::vector<RoadStep>& ShelfOnlySteps();
// The desktop walk (RoadOptions::onDisplay).
const std::vector<RoadStep>& DesktopSteps();
// The shelf downloads the road's book (found with its search) and the
// reader opens it on a double click: the reader, its first page shown.
testing::AutomationSession& DownloadTheBookAndOpenIt(RoadContext& road);
// The road's book, downloaded already, opened again on a double click in
// the library: the reader, a page shown.
testing::AutomationSession& OpenTheDownloadedBook(RoadContext& road);
// Another device of the member left the road's book at the start of its
// last chapter, and the store keeps that place: the book's first open asks
// whether to go there.
void StoreKeepsThePlaceReadOnAnotherDevice(RoadContext& road);
// The reader asks whether to go to the page read on another device (a
// shot of the question), and Yes shows the page where the book's contents
// put its last chapter.  The book then goes back to its first page, where
// the road reads on.
void TakeThePlaceReadOnAnotherDevice(RoadContext& road, testing::AutomationSession& reader);
// The reader's page (the page slider's value), and a page turned with the
// page-down key (`turn` names it in a failure).
int ReaderPage(RoadContext& road, testing::AutomationSession& reader);
void TurnPage(RoadContext& road, testing::AutomationSession& reader, int turn);
// Each double click on a downloaded book starts a reader of its own, and
// the shelf opens a book a click asked for while its download waited once
// the downloads have ended.  The road drives only the reader its own click
// started: any other is ended (not closed, which would store the page it
// shows as the place read last).
void EndReader(RoadContext& road, testing::AutomationSession& reader);
// Closes a program's window as its close button does and waits for the
// program to end.
void CloseAndWait(RoadContext& road, testing::AutomationSession& session, const std::string& window);
// The command line the launcher hands the shelf for the link of the
// member's library ("/url:" and the link as an https address).
std::vector<std::string> ShelfArgumentsForTheMembersList(const RoadContext& road);

}  // namespace lumeno::road
