// What a book's store context reports while store work runs on a worker:
// messages for the user and the download's progress; the window's cancel
// ends a download at its next block and a question to the store at once.  One per program, in ReaderServices:
// the contexts report into it and the purchase flow's window reads it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace Qorin {

class StoreActivity {
 public:
  // A new piece of store work: no messages, no progress, not cancelled.
  void Begin() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    received_ = total_ = 0;
    cancelled_ = false;
    stop_ = std::stop_source();
  }
  void AddMessage(std::u16string_view text) {
    std::lock_guard lock(mutex_);
    messages_.emplace_back(text);
  }
  // Records the progress; false once the work was cancelled.
  bool Transfer(int32_t received, int32_t total) {
    received_ = received;
    total_ = total;
    return !cancelled_;
  }
  void Cancel() {
    cancelled_ = true;
    std::lock_guard lock(mutex_);
    stop_.request_stop();
  }
  // Whether the work under way, or the last one, was cancelled.
  bool Cancelled() const { return cancelled_; }
  // Stopped by the cancel of the work under way.
  std::stop_token StopToken() {
    std::lock_guard lock(mutex_);
    return stop_.get_token();
  }
  int32_t Received() const { return received_; }
  int32_t Total() const { return total_; }
  std::vector<std::u16string> TakeMessages() {
    std::lock_guard lock(mutex_);
    return std::move(messages_);
  }

 private:
  std::mutex mutex_;
  std::vector<std::u16string> messages_;
  std::atomic<int32_t> received_{0}, total_{0};
  std::atomic<bool> cancelled_{false};
  std::stop_source stop_;
};

}  // namespace Qorin
