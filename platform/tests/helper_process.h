// Runs platform_test_helper, the second process of the cross-process tests,
// with pipes on its standard input and output: the test reads the lines the
// helper prints ("locked", "done", ...) and ends it by closing its input or by
// killing it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumeno::testing {

class HelperProcess {
 public:
  explicit HelperProcess(const std::vector<std::string>& arguments);
  ~HelperProcess();  // kills the helper when it still runs
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The next line the helper prints, without its line feed; "" when it ended
  // or printed nothing within a minute.
  std::string readLine();
  void closeInput();
  void kill();
  // Waits for the helper to end; its exit code, or -1 when a signal ended it.
  int wait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
};

}  // namespace lumeno::testing
