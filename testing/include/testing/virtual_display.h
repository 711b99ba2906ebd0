// An X server of the test's own (Xvfb) on a free display, for tests that
// need a real desktop display rather than Qt's offscreen one: xdg-open, or
// input that goes through the X server.  Ended when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

namespace lumeno::testing {

class VirtualDisplay {
 public:
  // Starts Xvfb with one screen of that size and waits until it accepts
  // connections; display() stays empty when it cannot start.
  explicit VirtualDisplay(const std::string& screen = "640x480x24");
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", what DISPLAY names.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace lumeno::testing
