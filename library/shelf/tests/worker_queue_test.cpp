// The worker queue under the shelf's queues: order, duplicates, restarts,
// and many jobs added from several threads while workers run and while
// owners are destroyed.  Also run under ThreadSanitizer (scripts/tsan).
#include "shelf/worker_queue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>
#include <vector>

namespace shelf {
namespace {

// A record of the jobs run, and a gate that holds the worker in a job.
struct Journal {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> ran;
  bool gateOpen = true;
  int running = 0;
  int mostAtOnce = 0;

  void run(int job, std::stop_token stop) {
    // The owner's stop reaches the job through its token.
    std::stop_callback wake(stop, [this] {
      std::lock_guard hold(mutex);
      changed.notify_all();
    });
    std::unique_lock lock(mutex);
    ++running;
    mostAtOnce = std::max(mostAtOnce, running);
    changed.notify_all();
    changed.wait(lock, [&] { return gateOpen || stop.stop_requested(); });
    ran.push_back(job);
    --running;
    changed.notify_all();
  }
  void waitFor(size_t count) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return ran.size() >= count; });
  }
  void waitRunning() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return running > 0; });
  }
  void setGate(bool open) {
    std::lock_guard lock(mutex);
    gateOpen = open;
    changed.notify_all();
  }
};

WorkerQueue<int>::Runner into(Journal& journal) {
  return [&journal](int& job, std::stop_token stop) { journal.run(job, std::move(stop)); };
}

TEST(WorkerQueue, RunsJobsInArrivalOrderAndSkipsOnesAlreadyWaiting) {
  Journal journal;
  journal.gateOpen = false;
  WorkerQueue<int> queue(into(journal));
  ASSERT_TRUE(queue.add({1}, std::equal_to<>()));
  journal.waitRunning();
  // Two jobs added while the first runs are both run afterwards; a job equal
  // to one waiting is not queued again (the running one no longer counts).
  EXPECT_TRUE(queue.add({2, 3, 2}, std::equal_to<>()));
  EXPECT_FALSE(queue.add({3}, std::equal_to<>()));
  EXPECT_TRUE(queue.add({1}, std::equal_to<>()));
  journal.setGate(true);
  journal.waitFor(4);
  EXPECT_EQ(journal.ran, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(journal.mostAtOnce, 1);
}

TEST(WorkerQueue, StopEndsTheRunningJobAndALaterAddStartsAgain) {
  Journal journal;
  journal.gateOpen = false;
  WorkerQueue<int> queue(into(journal));
  queue.add({1, 2, 3}, std::equal_to<>());
  journal.waitRunning();
  queue.stop();  // the job sees its token stopped; the waiting jobs are dropped
  EXPECT_EQ(journal.ran, (std::vector<int>{1}));
  EXPECT_EQ(queue.waitingCount(), 0u);
  journal.setGate(true);
  queue.add({4}, std::equal_to<>());
  journal.waitFor(2);
  EXPECT_EQ(journal.ran, (std::vector<int>{1, 4}));
}

TEST(WorkerQueue, ManyThreadsAddWhileWorkersRunAndOwnersGo) {
  constexpr int kThreads = 4, kJobsPerThread = 200, kOwners = 20;
  for (int owner = 0; owner < kOwners; ++owner) {
    std::atomic<int> ran{0};
    {
      WorkerQueue<int> queue([&](int&, std::stop_token) { ran.fetch_add(1); });
      std::vector<std::thread> adders;
      for (int t = 0; t < kThreads; ++t) {
        adders.emplace_back([&, t] {
          for (int i = 0; i < kJobsPerThread; ++i) {
            queue.add({t * kJobsPerThread + i}, std::equal_to<>());
            if (i % 50 == 49 && owner % 2 == 0) queue.stop();
          }
        });
      }
      for (auto& adder : adders) adder.join();
      // The owner goes while its worker may still be busy.
    }
    EXPECT_LE(ran.load(), kThreads * kJobsPerThread);
  }
}

}  // namespace
}  // namespace shelf
