// The free-book task's thread.
#include "shelf/auto_free_task.h"

#include "db/write_waiting_out_holds.h"
#include "shelf/order_list.h"

namespace shelf {

AutoFreeTask::~AutoFreeTask() {
  // The stop comes before the join, so a pending fetch or a wait for the library can end early,
  // and no member is destroyed while the thread still uses it.
  thread_.request_stop();
  join();
}

void AutoFreeTask::start() {
  // A second start does nothing until join() has made the thread unjoinable, even if its work is
  // done.
  if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { threadProc(std::move(stop)); });
}

void AutoFreeTask::join() {
  if (thread_.joinable()) thread_.join();
}

void AutoFreeTask::threadProc(std::stop_token stop) {
  auto books = fetchAutoFreeList(stop);
  // No list, an empty list or a stop ends the task without calling notify_.
  if (!books || books->empty() || stop.stop_requested()) return;
  Shelvane& library = *shelf_->getLibrary();
  std::vector<std::u16string> added;
  // All the books or none, so a try that met a hold can be made again.
  const bool written = writeWaitingOutHolds(
      [&] {
        return library.runDownloadBatch([&] {
          // Each try passes a fresh copy, keeping the fetched list for the next one.
          added =
              library.insertAutoFreeBooks(std::make_unique<DTOList<BookDTO>>(*books), VantiroShelf::defaultBookshelfId);
          return true;
        });
      },
      [&] { return stop.stop_requested(); });
  // A stop here skips covers and notice, even when the books were written.
  if (stop.stop_requested()) return;
  const SQLiteFailure cause = written ? SQLiteFailure::None : lastSQLiteFailure();
  if (written) shelf_->addCoverImageJobs(added);
  if (notify_) notify_(written, cause);
}

}  // namespace shelf
