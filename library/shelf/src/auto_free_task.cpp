// The free-book task's thread.
#include "shelf/auto_free_task.h"

#include "shelf/order_list.h"

namespace shelf {

AutoFreeTask::~AutoFreeTask() { join(); }

void AutoFreeTask::start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { threadProc(); });
}

void AutoFreeTask::join() {
  if (thread_.joinable()) thread_.join();
}

void AutoFreeTask::threadProc() {
  auto books = fetchAutoFreeList();
  if (!books || books->empty()) return;
  const auto added = shelf_->getLibrary()->insertAutoFreeBooks(std::move(books), VantiroShelf::defaultBookshelfId);
  shelf_->addCoverImageJobs(added);
  if (notify_) notify_();
}

}  // namespace shelf
