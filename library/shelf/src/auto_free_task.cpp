// The free-book task's thread.
#include "shelf/auto_free_task.h"

#include "shelf/order_list.h"

namespace shelf {

AutoFreeTask::~AutoFreeTask() {
  thread_.request_stop();
  join();
}

void AutoFreeTask::start() {
  if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { threadProc(std::move(stop)); });
}

void AutoFreeTask::join() {
  if (thread_.joinable()) thread_.join();
}

void AutoFreeTask::threadProc(std::stop_token stop) {
  auto books = fetchAutoFreeList(stop);
  if (!books || books->empty() || stop.stop_requested()) return;
  const auto added = shelf_->getLibrary()->insertAutoFreeBooks(std::move(books), VantiroShelf::defaultBookshelfId);
  shelf_->addCoverImageJobs(added);
  if (notify_) notify_();
}

}  // namespace shelf
