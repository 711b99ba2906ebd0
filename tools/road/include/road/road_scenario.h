// The whole road across the six programs, as one scenario: the CI test
// (tests/road) and the headless demo (scripts/run, through the tool `road`)
// both run it.
//
// It starts the store simulator on loopback over a copy of the build's
// fixture library whose update server offers one signed file, makes a fresh
// home with the host settings pointed at the simulator and the member's
// auto-login stored, makes a writable program folder of links to the built
// programs, and then drives the real programs through their test driver
// (ui/automation.h), the way a user does: a store link reaches the link
// handler, the launcher takes the signed update and starts the shelf with
// the link's list, the shelf merges the member's library and logs in with
// the remembered account, finds a book with its search, downloads it and
// opens it in the reader, which offers the page another device of the
// member left the book at (the store keeps it) and shows it on Yes; the
// reader turns ten pages, adds a highlight and
// a memo, and opened again shows that page with both notes; an audio book
// plays in the audio-book player (into a file the road reads back); the
// bulk downloader logs in and fetches two books.  Each step prints its time and,
// with a shot folder, writes the windows it passes through.
//
// Fault runs set a simulator switch before a step and expect that step to
// end in a message instead (RoadFault); the road stops after such a step.
// Runs that share `home` continue one user's data, for a clean run after a
// fault.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumeno::road {

// A fault switched on before a step.
struct RoadFault {
  std::string step;             // the step's name (RoadStepNames)
  std::string name;             // the simulator's switch, e.g. "down"
  std::string route = "*";      // the route it applies to
  long value = 0;
  int count = -1;               // how many requests it hits; -1: until cleared
  std::string expectedMessage;  // a text one of the step's windows must show
};

struct RoadOptions {
  // The built program folder (build/bin); empty: this program's own.
  std::filesystem::path programs;
  // An installed program folder (an unpacked package) the programs run from
  // as they are, finding each other and their libraries by themselves;
  // empty: a writable folder of links to the built programs.  The
  // simulator and its fixture library still come from `programs`.
  std::filesystem::path installed;
  // Only the shelf: started with the member's list link as the launcher
  // hands it over, it merges the list, logs in and shows the library.
  bool shelfOnly = false;
  // The desktop walk on the display DISPLAY names (a window manager's, not
  // offscreen): the shelf started with the member's list link, the log-in
  // and the purchases, a book double-clicked in the library and shown in
  // the reader (with the page read on another device offered and taken),
  // and the shelf again once the reader closed; the reader closed with its
  // contents panel open, by its close button, the window manager and a
  // termination signal.
  bool onDisplay = false;
  // Where each step's window is written as a PNG; empty: nowhere.
  std::filesystem::path shots;
  // The home the programs run in; empty: a scratch folder removed at the end.
  std::filesystem::path home;
  std::vector<RoadFault> faults;
  // The last step to run; empty: every step.
  std::string stopAfter;
  // Whether the launcher's update dialog goes on by itself when it ends;
  // off, it stays with its result line until the user goes on.
  bool autoRunUpdate = true;
  // Where the road reports its progress (step lines, times, failures).
  std::function<void(const std::string&)> report;
};

struct RoadStepResult {
  std::string name;
  bool passed = false;
  std::chrono::milliseconds time{0};
  std::string failure;  // why it did not pass
  std::vector<std::filesystem::path> shots;
};

struct RoadResult {
  bool passed = false;
  std::vector<RoadStepResult> steps;
};

// The names of the road's steps, in order.
const std::vector<std::string>& RoadStepNames();

// Runs the road once (with `shelfOnly`, its steps "shelf" and "log-in"); a
// failed step ends it.
RoadResult RunRoad(const RoadOptions& options);

// The same stage on the user's display: the simulator, the home and the
// settings, and the shelf started for a person to use; returns the shelf's
// exit status once it ends.
int RunDesktopShelf(const RoadOptions& options);

}  // namespace lumeno::road
