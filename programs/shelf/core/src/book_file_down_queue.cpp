// The download strip's queue; see book_file_down_queue.h.
#include "shelfapp/book_file_down_queue.h"

#include <algorithm>

namespace lumeno::shelfapp {

// The callback of one run: it names the job, so a report that comes after
// the queue was cleared (or moved on) changes nothing.
class BookFileDownQueue::RunReport : public shelf::DownloadCallBack {
 public:
  RunReport(BookFileDownQueue& queue, const BookFileJob& job) : queue_(queue), job_(job) {}
  bool onStart(int32_t total) override { return queue_.startTransfer(job_, total); }
  bool onProgress(int32_t received) override { return queue_.progress(job_, received); }
  void onError(int32_t code, std::u16string_view message, std::u16string_view userId) override {
    queue_.finishJob(job_, [record = FW::RefPtr<BookDTO>(job_.getRecord()), code, message = std::u16string(message),
                            userId = std::u16string(userId)](BookFileDownOwner& owner) {
      owner.onDownloadError(*record, code, message, userId);
    });
  }
  void onDone(int32_t) override {
    queue_.finishJob(job_, [record = FW::RefPtr<BookDTO>(job_.getRecord())](BookFileDownOwner& owner) {
      owner.onDownloadDone(*record);
    });
  }
  void onFileName(DownloadDTO&, std::u16string_view path) override { queue_.fileName(job_, path); }

 private:
  BookFileDownQueue& queue_;
  const BookFileJob& job_;
};

BookFileDownQueue::BookFileDownQueue(Poster post, std::function<void()> changed, std::function<void()> finished)
    : post_(std::move(post)), changed_(std::move(changed)), finished_(std::move(finished)) {
  worker_ = std::thread([this] { threadProc(); });
}

BookFileDownQueue::~BookFileDownQueue() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    exit_ = true;
    runStop_.request_stop();
  }
  wake_.notify_all();
  worker_.join();
}

void BookFileDownQueue::setOwner(BookFileDownOwner* owner, std::u16string bookFolder) {
  std::lock_guard lock(mutex_);
  owner_ = owner;
  folder_ = std::move(bookFolder);
}

bool BookFileDownQueue::addJob(FW::RefPtr<BookDTO> record) {
  if (!record) return false;
  {
    std::lock_guard lock(mutex_);
    // The jobs a cancel ends no longer count: the book may be asked for again.
    for (size_t i = closing_ ? cancelled_ : 0; i < jobs_.size(); ++i) {
      if (jobs_[i]->getRecord()->getDownloadId() == record->getDownloadId()) return false;
    }
    jobs_.push_back(BookFileJob::create(std::move(record), nullptr));
    jobSignal_ = true;
  }
  wake_.notify_all();
  post(changed_);
  return true;
}

bool BookFileDownQueue::isWaiting(int32_t downloadId) const {
  std::lock_guard lock(mutex_);
  // A cancelled queue still holds its jobs until the transfer under way has
  // ended; none of them waits any more, only the jobs added since.
  for (size_t i = closing_ ? std::max(readIndex_, cancelled_) : readIndex_; i < jobs_.size(); ++i) {
    if (jobs_[i]->getRecord()->getDownloadId() == downloadId) return true;
  }
  return false;
}

void BookFileDownQueue::pause() {
  {
    std::lock_guard lock(mutex_);
    paused_ = true;
    percent_ = 0;
    jobSignal_ = false;
    // The transfer under way ends now rather than at its next block, which
    // a stalled server might never send.
    runStop_.request_stop();
  }
  post(changed_);
}

void BookFileDownQueue::resume() {
  {
    std::lock_guard lock(mutex_);
    if (!current_) return;
    paused_ = false;
    jobSignal_ = true;
  }
  wake_.notify_all();
  post(changed_);
}

void BookFileDownQueue::cancel() {
  bool cleared = false;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    cancelled_ = jobs_.size();
    runStop_.request_stop();
    // With no transfer under way nothing will report: clear at once.
    // Otherwise the worker clears once the transfer has ended.
    if (paused_ || !running_) {
      clearLocked();
      cleared = true;
    }
  }
  if (cleared) postFinished();
  post([this] {
    if (BookFileDownOwner* owner = currentOwner()) owner->onDownloadStopped();
  });
}

BookFileDownOwner* BookFileDownQueue::currentOwner() const {
  std::lock_guard lock(mutex_);
  return owner_;
}

BookFileDownQueue::State BookFileDownQueue::state() const {
  std::lock_guard lock(mutex_);
  State state;
  state.readIndex = readIndex_;
  state.jobCount = jobs_.size();
  state.total = total_;
  state.percent = percent_;
  state.paused = paused_;
  if (readIndex_ < jobs_.size()) state.title = jobs_[readIndex_]->getRecord()->getTitle();
  return state;
}

void BookFileDownQueue::threadProc() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return exit_ || (jobSignal_ && !paused_); });
    if (exit_) return;
    if (readIndex_ >= jobs_.size()) {
      jobSignal_ = false;
      continue;
    }
    // The worker's own reference: a clear meanwhile leaves the job alive.
    FW::RefPtr<BookFileJob> job = jobs_[readIndex_];
    current_ = job;
    runStop_ = std::stop_source();
    std::stop_token stop = runStop_.get_token();
    running_ = true;
    lock.unlock();
    runJob(job, stop);
    lock.lock();
    running_ = false;
    // A cancel during the transfer ends here, unless the transfer's own
    // last result already cleared the queue.  Jobs added since the cancel
    // stay and run next.
    if (closing_ && !exit_) {
      const bool hadJobs = !jobs_.empty();
      std::vector<FW::RefPtr<BookFileJob>> added(jobs_.begin() + std::min(cancelled_, jobs_.size()), jobs_.end());
      clearLocked();
      jobs_ = std::move(added);
      jobSignal_ = !jobs_.empty();
      if (hadJobs) {
        const bool goesOn = jobSignal_;
        lock.unlock();
        if (goesOn) {
          post(changed_);
        } else {
          postFinished();
        }
        lock.lock();
      }
    }
  }
}

void BookFileDownQueue::runJob(const FW::RefPtr<BookFileJob>& job, std::stop_token stop) {
  std::u16string folder;
  {
    std::lock_guard lock(mutex_);
    folder = folder_;
  }
  RunReport report(*this, *job);
  FW::RefPtr<BookFileJob> run = BookFileJob::create(FW::RefPtr<BookDTO>(job->getRecord()), &report);
  shelf::BookFileDownload(std::move(folder), std::move(stop), shelf::BookFileDownload::Saving::UntilListed).run(*run);
}

bool BookFileDownQueue::startTransfer(const BookFileJob& job, int32_t total) {
  bool goOn = false;
  {
    std::lock_guard lock(mutex_);
    if (current_.get() != &job) return false;
    total_ = total;
    goOn = !paused_ && !closing_;
  }
  post(changed_);
  return goOn;
}

bool BookFileDownQueue::progress(const BookFileJob& job, int32_t received) {
  bool goOn = false;
  bool grown = false;
  {
    std::lock_guard lock(mutex_);
    if (current_.get() != &job) return false;
    goOn = !paused_ && !closing_;
    // Redrawn only when the whole percentage grew; an unknown size (-1) or
    // an empty body has none.
    if (total_ > 0 && goOn) {
      const auto percent = static_cast<int32_t>(static_cast<double>(received) / total_ * 100.0);
      if (percent >= percent_ + 1) {
        percent_ = percent;
        grown = true;
      }
    }
  }
  if (grown) post(changed_);
  return goOn;
}

void BookFileDownQueue::fileName(const BookFileJob& job, std::u16string_view path) {
  {
    std::lock_guard lock(mutex_);
    if (current_.get() != &job) return;
  }
  // The record is the window's, read as it paints and opens books: it is
  // changed on the window thread, before the owner hears the job ended.
  post([record = FW::RefPtr<BookDTO>(job.getRecord()), path = std::u16string(path)] { record->setFileName(path); });
}

void BookFileDownQueue::finishJob(const BookFileJob& job, std::function<void(BookFileDownOwner&)> tell) {
  bool last = false;
  {
    std::lock_guard lock(mutex_);
    if (current_.get() != &job) return;
    total_ = 0;
    percent_ = 0;
    ++readIndex_;
    last = readIndex_ >= jobs_.size();
    if (last) clearLocked();
  }
  post([this, tell = std::move(tell)] {
    if (BookFileDownOwner* owner = currentOwner()) tell(*owner);
  });
  if (last) {
    postFinished();
  } else {
    post(changed_);
  }
}

void BookFileDownQueue::clearLocked() {
  jobs_.clear();
  current_ = {};
  readIndex_ = 0;
  jobSignal_ = false;
  total_ = 0;
  percent_ = 0;
  paused_ = false;
  closing_ = false;
  cancelled_ = 0;
}

void BookFileDownQueue::postFinished() {
  post([this] {
    if (BookFileDownOwner* owner = currentOwner()) owner->onQueueFinished();
    if (finished_) finished_();
  });
}

}  // namespace lumeno::shelfapp
