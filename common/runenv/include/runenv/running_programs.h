// Replacing a running program: ask the window found by its caption to close,
// then wait until the program has let go of its single-instance lock, so a
// new instance started next does not find the lock held and end unseen.
// The audio-book player is replaced this way by the launcher, the shelf and
// the bulk downloader.
#pragma once

#include <chrono>
#include <string_view>

namespace lumeno {

// True when no instance holds `instanceName` at the end: none was running,
// or the one that was let go of it within `timeout`.  Without a window of
// that caption nothing is asked.
bool closeRunningProgram(std::u16string_view caption, std::u16string_view instanceName,
                         std::chrono::milliseconds timeout);

// True when nobody holds the single-instance lock `instanceName` now.
bool isInstanceFree(std::u16string_view instanceName);

}  // namespace lumeno
