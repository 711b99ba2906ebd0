// `AutoFreeTask`: on its own thread, asks the store for the books it gives
// every member free, adds the ones the library lacks to the default
// bookshelf in one transaction (waiting out another program's hold as every
// writer of the library does), queues their covers and tells the owner
// window (message 1124, WM_USER + 100) so it refreshes its lists, or tells
// it why none was written.  The window side is a function the owner gives,
// which must only post to the window.  Destroying the task stops its
// request at once and joins the thread.
#pragma once

#include <functional>
#include <stop_token>
#include <thread>

#include "db/ref_count.h"
#include "db/sqlite.h"
#include "shelf/vantiro_shelf.h"

namespace shelf {

inline constexpr int kAutoFreeListMessage = 1124;

class AutoFreeTask {
 public:
  // `notify` is called on the task's thread once the store listed at least
  // one book (also when all were known already): `written` false, with its
  // cause, when the library kept none of them.
  using Notify = std::function<void(bool written, SQLiteFailure cause)>;
  AutoFreeTask(FW::RefPtr<VantiroShelf> shelf, Notify notify) : shelf_(std::move(shelf)), notify_(std::move(notify)) {}
  ~AutoFreeTask();
  AutoFreeTask(const AutoFreeTask&) = delete;
  AutoFreeTask& operator=(const AutoFreeTask&) = delete;

  // Starts the thread (once).
  void start();
  // Waits for the thread; nothing when it was not started.
  void join();

 private:
  void threadProc(std::stop_token stop);

  FW::RefPtr<VantiroShelf> shelf_;
  Notify notify_;
  std::jthread thread_;
};

}  // namespace shelf
