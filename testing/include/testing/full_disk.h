// A disk too full for any write, for the length of a scope: the process's
// file size limit drops to one byte, so every write past the first byte of
// any file fails (EFBIG, with SIGXFSZ ignored) as it would with no space
// left, while reads and pipes go on working.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace lumeno::testing {

class FullDisk {
 public:
  FullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit full{1, previous_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &full);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit previous_{};
  void (*previousSignal_)(int) = nullptr;
};

}  // namespace lumeno::testing
