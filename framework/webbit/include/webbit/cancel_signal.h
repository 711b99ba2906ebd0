// Lets another thread end the request a handle's own thread is running.
//
// A handle is driven on one thread, which sits in curl_multi_poll while it
// waits for the server.  An owner that shuts down (a worker being stopped)
// must not wait for a slow server, so it raises the signal: the flag makes
// every later wait of the transfer fail as cancelled, and curl_multi_wakeup
// (safe from any thread) ends the wait in progress at once.  The lock only
// keeps the multi handle from being cleaned up while a raise wakes it.
#pragma once

#include <atomic>
#include <mutex>

namespace lumeno::webbit {

class CancelSignal {
 public:
  // Any thread.
  void raise();
  bool raised() const { return raised_.load(std::memory_order_acquire); }

  // The transfer's multi handle, woken by raise() until detached.  Held
  // without its type, so callers compile without libcurl's headers.
  void attach(void* multi) {
    std::lock_guard hold(lock_);
    multi_ = multi;
  }
  void detach() { attach(nullptr); }

 private:
  std::mutex lock_;
  void* multi_ = nullptr;
  std::atomic<bool> raised_{false};
};

}  // namespace lumeno::webbit
