// A library write made off the window's thread that waits out another
// program's hold on a library file as long as a connection's busy time-out
// (SQLiteDatabase::kBusyTimeoutMs), the wait every writer of the library
// makes, but in short tries, so that its owner can end the wait between
// two of them (a window closing never waits for another program).
#pragma once

#include <functional>

// Runs `write` until it succeeds, fails for another cause than a held file,
// `stopped()` answers true or the busy time-out has passed.  `write` must
// change nothing when it fails (one transaction), since it may run again.
// True when it succeeded; otherwise lastSQLiteFailure() tells why.
bool writeWaitingOutHolds(const std::function<bool()>& write, const std::function<bool()>& stopped);
