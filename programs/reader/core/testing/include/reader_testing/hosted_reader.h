// A reading host as the reader window runs it, on a queue the test drives:
// the messages it shows and the progress it reports are kept.  Fixtures
// derive from it, register their players in `services`, then call Start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reader/reader_host.h"
#include "reader_testing/window_queue.h"

namespace Qorin::testing {

class HostedReader {
 protected:
  // Makes the settings (as `adjust` changes them) and the host with its
  // page surface.
  void Start(const std::function<void(ReaderConfig&)>& adjust = {});
  // Opens the book and runs the window's queue until the open ended: its
  // last progress (100 opened, -1 failed), 0 when refused at once or never
  // ended within the tests' wait limit.
  int32_t Open(std::u16string_view path, const OpenRequest& request = OpenRequest::AtLastRead());
  bool OpenEnded() const;

  WindowQueue queue;
  ReaderServices services;
  PlayerCache players{services};
  std::unique_ptr<ReaderConfig> config;
  std::unique_ptr<ReaderHost> host;
  std::vector<std::u16string> messages;
  std::vector<int32_t> progress;
};

}  // namespace Qorin::testing
