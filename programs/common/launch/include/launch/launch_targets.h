// Starting the programs of the system (the launcher's targets, and the
// players the shelf and the bulk downloader open a book in): the reader, the bulk
// downloader, the audio-book player (a running one is closed first) or the
// shelf (a running one is handed the command line instead).  Each start
// runs the program file of that name in the program folder given, with
// the command line as its arguments and that folder as working folder.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "runenv/app_run_env.h"
#include "runenv/running_programs.h"

namespace lumeno {

// How long a closing player may take to let go of its lock.
inline constexpr std::chrono::milliseconds kPlayerCloseWait{5000};

// Each answers true when the program was started (or, for the shelf,
// handed the command line).
bool startReader(std::u16string_view programFolder, std::u16string_view commandLine);
bool startBulkDownloader(std::u16string_view programFolder, std::u16string_view commandLine);
bool startAudioBook(std::u16string_view programFolder, std::u16string_view commandLine);
bool startShelf(std::u16string_view programFolder, std::u16string_view commandLine);

// The start of `target`, as the table of targets says.
bool startLaunchTarget(LaunchTarget target, std::u16string_view programFolder, std::u16string_view commandLine);

// The command line naming one book: `/key:"value"`; empty when the value is
// empty or holds a double quote.  The programs are started without a shell,
// one argument per key, so a quote (which could end the value and add keys
// of its own) is refused rather than passed.
std::u16string bookArgument(std::u16string_view key, std::u16string_view value);

// The one argv element naming one book: `bookArgument(key, value)`, or,
// for a file's path that holds a double quote, `/file:` and the path as it
// is.  Whole in its element the path cannot end early or add keys (the
// programs read each element on its own, runenv/run_env.h); an address
// holding a quote (which no valid address does) stays refused.
std::u16string bookElement(std::u16string_view key, std::u16string_view value);

// Starts `target` (the reader or the audio-book player) on one book with
// the argument `bookElement(key, value)`; false when the program folder is
// empty, the argument is refused or the start fails.
bool startWithBook(LaunchTarget target, std::u16string_view programFolder, std::u16string_view key,
                   std::u16string_view value);

}  // namespace lumeno
