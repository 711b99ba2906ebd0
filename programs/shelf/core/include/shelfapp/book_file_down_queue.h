// `BookFileDownQueue`: the download queue behind the shelf's download
// strip, without its window.  Book files are fetched one at a time, in the
// order added, on a worker of the queue's own; a job stays in the queue
// after it ran (so the same book is refused until the queue is cleared),
// and only a result (done or failed) moves on to the next one.  The strip
// pauses, resumes and cancels it; the owner (the library view) hears every
// result.
//
// Threads: the window thread adds, pauses, resumes, cancels and reads the
// state to draw.  The worker runs the downloads and never calls the owner
// or the window directly: every owner call and every "redraw" goes through
// the poster given at construction, which runs it on the window thread.
// The worker holds its own reference to the job it runs, so clearing the
// queue meanwhile never frees a record in use.  Pause and cancel also end a
// transfer under way at once (through the download's stop token), so a
// stalled server never keeps the queue or the closing shelf waiting; the
// destructor cancels, then joins the worker.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "db/library_records.h"
#include "db/ref_count.h"
#include "shelf/book_file_download.h"

namespace lumeno::shelfapp {

using shelf::BookFileJob;

// Who hears the queue's results, on the window thread.
class BookFileDownOwner {
 public:
  virtual ~BookFileDownOwner() = default;
  virtual void onDownloadError(BookDTO& record, int32_t code, std::u16string_view message,
                               std::u16string_view userId) = 0;
  // The record's file lies under its `shelf::unlistedPath` until the owner,
  // having written the row that lists it, settles it.
  virtual void onDownloadDone(BookDTO& record) = 0;
  // The user cancelled the queue.
  virtual void onDownloadStopped() = 0;
  // The queue was cleared: every job finished, or it was cancelled.
  virtual void onQueueFinished() = 0;
};

class BookFileDownQueue {
 public:
  using Poster = std::function<void(std::function<void()>)>;

  // `post` runs a task on the window thread; `changed` (run through it)
  // asks the strip to redraw; `finished` (through it) hides the strip.
  BookFileDownQueue(Poster post, std::function<void()> changed, std::function<void()> finished);
  ~BookFileDownQueue();
  BookFileDownQueue(const BookFileDownQueue&) = delete;
  BookFileDownQueue& operator=(const BookFileDownQueue&) = delete;

  // The owner (borrowed; it outlives the queue) and the folder files go to.
  void setOwner(BookFileDownOwner* owner, std::u16string bookFolder);
  // Appends a job unless one for the same download id is in the queue
  // (finished or not); true when appended.  Added while paused, it waits
  // for resume; added while a cancel is ending the transfer under way, it
  // outlives the cancel and runs after it.
  bool addJob(FW::RefPtr<BookDTO> record);

  // Whether a job for the download id waits or runs (not yet finished).
  bool isWaiting(int32_t downloadId) const;

  void pause();
  // Nothing when no job was ever taken since the queue was cleared.
  void resume();
  void cancel();

  // What the strip draws.
  struct State {
    size_t readIndex = 0;
    size_t jobCount = 0;
    int32_t total = 0;
    int32_t percent = 0;
    bool paused = false;
    std::u16string title;
  };
  State state() const;

 private:
  class RunReport;
  void threadProc();
  void runJob(const FW::RefPtr<BookFileJob>& job, std::stop_token stop);
  // Results of the job `job`; ignored when the queue no longer runs it.
  bool startTransfer(const BookFileJob& job, int32_t total);
  bool progress(const BookFileJob& job, int32_t received);
  void finishJob(const BookFileJob& job, std::function<void(BookFileDownOwner&)> tell);
  void fileName(const BookFileJob& job, std::u16string_view path);
  // Empties the queue and resets its flags; under the lock.
  void clearLocked();
  // Tells the owner the queue finished and hides the strip.
  void postFinished();
  BookFileDownOwner* currentOwner() const;
  void post(std::function<void()> task) { post_(std::move(task)); }

  Poster post_;
  std::function<void()> changed_;
  std::function<void()> finished_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<FW::RefPtr<BookFileJob>> jobs_;
  FW::RefPtr<BookFileJob> current_;
  size_t readIndex_ = 0;
  int32_t total_ = 0;
  int32_t percent_ = 0;
  bool paused_ = false;
  bool closing_ = false;
  // While closing: how many jobs, from the first, the cancel ended.
  size_t cancelled_ = 0;
  // The job signal: set while there may be a job to run.
  bool jobSignal_ = false;
  bool exit_ = false;
  bool running_ = false;
  BookFileDownOwner* owner_ = nullptr;
  std::u16string folder_;
  std::stop_source runStop_;
  std::thread worker_;
};

}  // namespace lumeno::shelfapp
