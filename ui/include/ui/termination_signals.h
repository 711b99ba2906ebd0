// The session ending: the desktop (or a shutdown, or a terminal closing)
// ends a program with SIGTERM, SIGHUP or SIGINT, which would end it at once
// and lose what its windows keep until they close (a reader's place in its
// book).  Once this is installed those signals close the window instead, on
// its own thread, as the user's close would.
#pragma once

class QWidget;

namespace lumeno::ui {

// For the program's main window; one window per program.  A second signal
// while the window is closing ends the program at once.
void CloseOnTerminationSignals(QWidget* window);

// Whether such a signal has arrived: asked from a long step on the window's
// thread, which keeps the close from being read until it returns, so that
// the step ends at once and the close comes.  Safe from any thread.
bool TerminationSignalled();

}  // namespace lumeno::ui
