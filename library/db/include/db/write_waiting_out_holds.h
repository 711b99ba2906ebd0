// A library write made off the window's thread that waits out another
// program's hold on a library file as long as a connection's busy time-out
// (SQLiteDatabase::kBusyTimeoutMs), the wait every writer of the library
// makes, in short tries whose waits end as soon as its owner asks the stop
// (a window closing never waits for another program).
#pragma once

#include <functional>

// Runs `write` until it succeeds, fails for another cause than a held file,
// `stopped()` answers true (also asked during a try's wait, on this thread)
// or the busy time-out has passed.  `write` must change nothing when it
// fails (one transaction), since it may run again.
// True when it succeeded; otherwise lastSQLiteFailure() tells why.
bool writeWaitingOutHolds(const std::function<bool()>& write, const std::function<bool()>& stopped);

// The same for a write nobody waits for (a worker's): tries again for as
// long as another program's hold lasts, until `write` succeeds, fails for
// another cause or `stopped()` answers true.
bool writeWaitingOutEveryHold(const std::function<bool()>& write, const std::function<bool()>& stopped);
