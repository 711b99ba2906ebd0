// `CloseUploads`: the note workers of released module objects, finishing
// what their objects' last changes queued.  A reader saves a book's place
// as it closes the book and releases its module objects at once: were the
// worker stopped with its object, the place would reach the store only at
// the book's next open, and another device reading meanwhile would be
// offered the older place.  The release hands the worker over here instead
// and returns at once; the worker sends what was queued and ends.
//
// The program's end gives them a bounded time (end, once its windows are
// gone), if their store answered at all, and stops the rest; what they did not send waits in the
// library for the next synchronisation.  Whatever is left at the process's
// end is stopped then.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "read_info_sync.h"

namespace lumeno::shelvane {

class CloseUploads {
 public:
  static CloseUploads& of();
  ~CloseUploads();
  CloseUploads(const CloseUploads&) = delete;
  CloseUploads& operator=(const CloseUploads&) = delete;

  // Lets `worker` finish its queue; joins the workers handed over earlier
  // that ended.
  void handOver(std::shared_ptr<ReadInfoSync> worker);
  // Waits up to `limit` for the workers handed over to end (those whose
  // store answered them), then stops (cancels and joins) the others.
  void end(std::chrono::milliseconds limit);

 private:
  CloseUploads();

  std::mutex lock_;
  std::vector<std::shared_ptr<ReadInfoSync>> workers_;
};

}  // namespace lumeno::shelvane
