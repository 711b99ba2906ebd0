// CLumenoApp: the reader's start-up and end.  It reads the command line
// (argv, rebuilt into its text), builds the configuration and the reading
// host, shows an alert the command line carries, downloads the book the
// command line names through the download dialog, runs the main window
// until it closes, and tears everything down in order: players, host,
// configuration, window.
//
// Exit codes: 0 after a normal run, 1 when the start-up ended on a message
// (no book address, a failed download), 2 when the first book could not be
// opened (no player for its type, or a failed open).
//
// The program's own test options: "/screenshot:FILE" writes the window to
// a PNG once the first page is drawn and ends the run; with the environment
// variable LUMENO_UNATTENDED set, message boxes are written to the standard
// error instead of waiting for a click.
#pragma once

namespace Qorin {

class CLumenoApp {
 public:
  int Run(int argc, char** argv);
};

}  // namespace Qorin
