// Once-a-run loading the first page waits for but the window being built
// does not: the installed fonts' configuration (read by the first font
// look-up of the book's open) and the log's CP949 converter modules (loaded
// by the first line logged), begun on a thread of their own as the program
// starts.  Whoever needs either first waits for the loading under way
// rather than doing it again.
#pragma once

#include <thread>

namespace Qorin {

class StartWarmUp {
 public:
  StartWarmUp();
  StartWarmUp(const StartWarmUp&) = delete;
  StartWarmUp& operator=(const StartWarmUp&) = delete;

 private:
  std::jthread loading_;
};

}  // namespace Qorin
