// `WorkerQueue<Job>`: the worker queue under the shelf services' book-file,
// cover-image and order-list queues and the shelf's list loader.  (The
// download strip's queue keeps finished jobs and holds a paused one for its
// resume, so it is a queue of its own, `BookFileDownQueue`.)  Jobs run one
// at a time, in arrival order, on a worker thread started by the first
// add.  The queue's lock and wake-up signal are its own members, so two
// queues (or two programs) never stop or wake each other.  An idle worker
// sleeps on a condition variable; an add never waits for a running job.
//
// `stop` (and the destructor) asks the running job to end through the stop
// token the job is given, drops the jobs still waiting and joins the worker,
// so no worker ever outlives its queue.  A job waiting on the network ties
// its request to the token (see `openClient`), so the stop also cancels it.
// A later add starts a fresh worker.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace shelf {

template <class Job>
class WorkerQueue {
 public:
  // Runs one job on the worker; `stop` is stopped when the owner stops.
  using Runner = std::function<void(Job&, std::stop_token stop)>;

  explicit WorkerQueue(Runner runner) : runner_(std::move(runner)) {}
  ~WorkerQueue() { stop(); }
  WorkerQueue(const WorkerQueue&) = delete;
  WorkerQueue& operator=(const WorkerQueue&) = delete;

  // Appends each job for which no queued (not yet running) job is `same`;
  // true when at least one was appended.
  template <class Same>
  bool add(std::vector<Job> jobs, Same same) {
    std::unique_lock lock(mutex_);
    bool added = false;
    for (auto& job : jobs) {
      bool queued = false;
      for (const auto& waiting : jobs_) queued = queued || same(waiting, job);
      if (queued) continue;
      jobs_.push_back(std::move(job));
      added = true;
    }
    if (!added) return false;
    startLocked(lock);
    wake_.notify_one();
    return true;
  }

  // Ends the running job (through its token), drops the waiting ones and
  // joins the worker.  From the worker itself it only asks it to end.
  void stop() {
    std::unique_lock lock(mutex_);
    jobs_.clear();
    // Runs the job's stop callbacks (a request's cancel) right here.
    stopSource_.request_stop();
    wake_.notify_all();
    if (!worker_.joinable() || worker_.get_id() == std::this_thread::get_id()) return;
    std::thread ending = std::move(worker_);
    lock.unlock();
    ending.join();
  }

  // Jobs waiting (the running one not counted).
  size_t waitingCount() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
  }

 private:
  void startLocked(std::unique_lock<std::mutex>& lock) {
    if (worker_.joinable() && !stopSource_.stop_requested()) return;
    if (worker_.joinable()) {
      // A worker that stopped itself is still ending: let it finish first.
      std::thread ending = std::move(worker_);
      lock.unlock();
      ending.join();
      lock.lock();
      if (worker_.joinable()) return;  // another add started one meanwhile
    }
    // Each worker has its own stop source, so a stopped worker that is
    // still ending never sees the token of its successor.
    stopSource_ = std::stop_source();
    worker_ = std::thread([this, stop = stopSource_.get_token()] { threadProc(stop); });
  }

  void threadProc(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop.stop_requested() || !jobs_.empty(); });
      if (stop.stop_requested()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      runner_(job, stop);
      lock.lock();
    }
  }

  Runner runner_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::stop_source stopSource_;
  std::thread worker_;
};

}  // namespace shelf
