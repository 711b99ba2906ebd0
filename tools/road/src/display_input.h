// Input through the X server, as a person's hand and a desktop's task bar
// give it: what a program's window is offered by the window system itself,
// which Qt filters (a modal dialog blocks the window under it), rather than
// the events the automation sends inside the program.
#pragma once

#include <sys/types.h>

#include <string>

namespace lumeno::road {

// Moves the pointer of the display in DISPLAY to (x, y) of the screen and
// clicks the left button there; false, with `error` said, without a display.
bool ClickOnDisplay(int x, int y, std::string& error);

// Asks the window manager to close the main window of process `pid` (its
// managed window that is no dialog), as a task bar's "close" does; false,
// with `error` said, when there is no display or no such window.
bool AskWindowManagerToClose(pid_t pid, std::string& error);

}  // namespace lumeno::road
