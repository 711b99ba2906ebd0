// Programs killed at a chosen point of their work on a library file, for
// the tests of what the next start makes of it.  The kill is real: a child
// process runs the work over SQLite's own file layer, watched by a thin
// layer of ours that sends the child SIGKILL at that point.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace dbtest {

enum class KillPoint {
  // The commit's first write of page 1 of a file named "readinfo.db": the
  // first half of the page is written as zeros (a torn write), then the
  // kill, leaving the commit's journal hot beside the file.
  TornFirstPageOfNotes,
  // The tenth read of a file kept aside (its name holds ".damaged-"): in
  // the middle of the salvage of its rows.
  SalvageRead,
  // The move aside of the "-journal" of a file named "readinfo.db": the
  // file itself has moved, its journal not yet.  (Not an SQLite call: the
  // process's own `rename` watches for it.)
  JournalSetAside,
};

// From then on, in this process, SQLite's default file layer kills the
// process at `point`.  For a child process only.
void killSqliteAt(KillPoint point);

// Runs `body` in a child process and answers its exit status (the signal
// number, negated, when a signal ended it), or nothing when it has not
// ended within `limit` (it is then killed).
std::optional<int> runInChild(const std::function<int()>& body, std::chrono::seconds limit);

}  // namespace dbtest
