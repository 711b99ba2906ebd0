// A gate the program tests put before a book's open: with the test driver
// connected (LUMENO_AUTOMATION set) and LUMENO_OPEN_GATE naming a file,
// the open's worker waits before its first step until that file exists
// or the open is stopped.  A test then presses while the book is surely
// still opening, however busy the machine, and opens the gate itself.
// Without both variables nothing waits.
#pragma once

#include <atomic>

namespace Qorin {

void WaitAtTheTestsOpenGate(const std::atomic<bool>& stop);

}  // namespace Qorin
