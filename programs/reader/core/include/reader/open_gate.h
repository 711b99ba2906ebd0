// A gate the program tests put before a book's open: while the test driver
// is connected and LUMENO_OPEN_GATE names a file, the open's worker waits
// before its first step until that file exists, the open is stopped or the
// driver goes away.  A test then presses while the book is surely still
// opening, however busy the machine, and opens the gate itself.  Without a
// connected driver nothing waits, whatever the environment says.
#pragma once

#include <atomic>

namespace Qorin {

// How the program tells whether its test driver is connected now; set once
// as the program starts, before any open.  Unset, the driver counts as
// not connected.
using TestDriverConnection = bool (*)();
void SetTestDriverConnection(TestDriverConnection connected);

void WaitAtTheTestsOpenGate(const std::atomic<bool>& stop);

}  // namespace Qorin
