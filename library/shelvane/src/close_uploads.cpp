// The workers of released module objects; see close_uploads.h.
#include "close_uploads.h"

#include <algorithm>

namespace lumeno::shelvane {

CloseUploads::CloseUploads() {
  // What the workers use goes after this object at the process's end.
  touchWorkerStatics();
}

CloseUploads& CloseUploads::of() {
  static CloseUploads uploads;
  return uploads;
}

CloseUploads::~CloseUploads() { end(std::chrono::milliseconds(0)); }

void CloseUploads::handOver(std::shared_ptr<ReadInfoSync> worker) {
  worker->finish();
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard hold(lock_);
  // An ended worker's stop only joins its thread.
  std::erase_if(workers_, [&](const std::shared_ptr<ReadInfoSync>& handed) {
    if (!handed->awaitEnd(now)) return false;
    handed->stop();
    return true;
  });
  workers_.push_back(std::move(worker));
}

void CloseUploads::end(std::chrono::milliseconds limit) {
  std::vector<std::shared_ptr<ReadInfoSync>> workers;
  {
    std::lock_guard hold(lock_);
    workers.swap(workers_);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (const std::shared_ptr<ReadInfoSync>& worker : workers) {
    // A store that answered nothing this run (down, or holding every
    // request) is not waited for.
    if (worker->storeAnswered()) worker->awaitEnd(deadline);
    worker->stop();
  }
}

}  // namespace lumeno::shelvane
