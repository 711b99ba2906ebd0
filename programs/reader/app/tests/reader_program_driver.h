// The build's real programs (Lumeno, VantiroShelf), started by the program
// tests as a person starts them and driven through the test driver
// (ui/automation.h): their start and their first window, whether the
// reader's window shows its progress bar or a dialog, and the wait for a
// state of the reader that turns the window's event loop with questions it
// answers.  A started program's end is exitStatus (testing/child_process.h),
// or waitForEnd when it may not come.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/automation_hub.h"

namespace lumeno::testing {

// The programs started from here on draw offscreen and wait for no person
// (no message box waits for a click).
void runProgramsOffscreenAndUnattended();

// Starts the program `name` of `folder` (the build's program folder unless
// another is named) with these arguments; its process id.
pid_t startProgram(const std::string& name, const std::vector<std::string>& arguments,
                   const std::filesystem::path& folder = LUMENO_BIN_DIR);

// Waits, within the tests' wait limit, for a started program to end: its
// exit status (-1 when it did not exit normally), none when it still ran
// (it is killed then).
std::optional<int> waitForEnd(pid_t pid);

// The session of the next `program` to connect once its window `window`
// shows; null when none connected or its window did not show.
AutomationSession* waitForWindow(AutomationHub& hub, std::string_view program, std::string_view window);

// Whether the reader's window shows its progress bar (a book opening, or a
// move waiting for the layout).
bool showsProgress(AutomationSession& reader);
// Whether a dialog shows over the reader's window.
bool showsADialog(AutomationSession& reader);

// Asks the reader's window a question until `reached` holds; each answer is
// a turn of the window's event loop, so what the window does meanwhile
// goes on.
bool waitUntil(AutomationSession& reader, const std::function<bool()>& reached);

}  // namespace lumeno::testing
