// Starting the programs of the system (the launcher's targets, and the
// players the bulk downloader opens a book in): the reader, the bulk
// downloader, the audio-book player (a running one is closed first) or the
// shelf (a running one is handed the command line instead).  Each start
// runs the program file of that name in the program folder given, with
// the command line as its arguments and that folder as working folder.
#pragma once

#include <chrono>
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

}  // namespace lumeno
