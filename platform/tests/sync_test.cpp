/*
 * Exercises the named mutex, the single-instance lock and the events, first between threads and
 * then, for the first two, between processes. Tests of named locks begin with a temporary home and
 * reach a lock by its name, so separate objects and helper processes contend for the same one. A
 * helper takes its role from its first argument and prints a line once it has reached its state;
 * reading that line before asserting keeps the test from racing the helper's start. The event
 * tests stay inside this process and count wake-ups in atomics. Long time-outs there and elsewhere
 * only bound a failing run, while short ones are expected to expire.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "helper_process.h"
#include "platform/known_folders.h"
#include "platform/sync.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace lumeno {
namespace {

using namespace std::chrono_literals;
using testing::HelperProcess;

// True when another thread of this process cannot take the mutex now.
bool heldElsewhere(std::u16string_view name) {
  bool taken = false;
  // The probe needs a thread of its own: the mutex is recursive, so a try_lock by the owning
  // thread would succeed and prove nothing. The join also makes it sound to read the plain bool
  // afterwards.
  std::thread([&] {
    NamedMutex other(name);
    taken = other.try_lock();
    // Gives the lock back on the thread that took it, so the probe leaves the mutex as it found
    // it.
    if (taken) other.unlock();
  }).join();
  return !taken;
}

TEST(NamedMutex, IsRecursiveForTheOwningThreadOnly) {
  testing::TemporaryHome home;
  NamedMutex mutex(u"DownloadDAO mutex");
  mutex.lock();
  EXPECT_TRUE(mutex.try_lock());
  mutex.lock();
  EXPECT_TRUE(heldElsewhere(u"DownloadDAO mutex"));
  std::thread([&] { mutex.unlock(); }).join();  // not the owner: ignored
  // The owner has locked three times (lock, try_lock, lock). Two unlocks bring the depth from 3 to
  // 1, so other threads are still shut out; the third frees the mutex. Had the foreign unlock
  // above counted, the depth would already be 0 at the next check.
  mutex.unlock();
  mutex.unlock();
  EXPECT_TRUE(heldElsewhere(u"DownloadDAO mutex"));
  mutex.unlock();
  EXPECT_FALSE(heldElsewhere(u"DownloadDAO mutex"));
  EXPECT_FALSE(heldElsewhere(u"ReadInfoDAO mutex"));
}

TEST(NamedMutex, ExcludesThreadsHoldingSeparateObjectsOfOneName) {
  testing::TemporaryHome home;
  // Held unlocked for the whole test, so the threads' objects share one
  // record of the name: were the record let go and made anew between two
  // threads, only the lock file's flock would order them, which the kernel
  // does but ThreadSanitizer cannot see.
  NamedMutex keeper(u"ReadInfoDAO mutex");
  // A plain long rather than an atomic, so that the mutex alone keeps the read, the yield and the
  // write together.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Each thread builds its own object, so the exclusion must come from the name and not from a
      // shared object.
      NamedMutex mutex(u"ReadInfoDAO mutex");
      for (int i = 0; i < 500; ++i) {
        std::lock_guard guard(mutex);
        long seen = counter;
        // Yielding between read and write invites a lost update: if two threads both saw 7, both
        // would write 8, and the total would fall short of 4 x 500 = 2000.
        std::this_thread::yield();
        counter = seen + 1;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 2000);
}

TEST(NamedMutex, ExcludesOtherProcessesUntilTheHolderDies) {
  testing::TemporaryHome home;
  HelperProcess holder({"hold-mutex", "DownloadDAO mutex"});
  ASSERT_EQ(holder.readLine(), "locked");
  NamedMutex mutex(u"DownloadDAO mutex");
  EXPECT_FALSE(mutex.try_lock());
  EXPECT_FALSE(mutex.try_lock_for(50ms));
  // A second name must stay free while the first is held by the helper, or all names would share
  // one lock.
  NamedMutex unrelated(u"ReadInfoDAO mutex");
  EXPECT_TRUE(unrelated.try_lock());
  unrelated.unlock();

  holder.kill();  // never unlocks: the kernel must free the lock
  holder.wait();
  ASSERT_TRUE(mutex.try_lock_for(60s));
  mutex.unlock();
}

TEST(NamedMutex, TimedLockSucceedsWhenTheHolderLetsGo) {
  testing::TemporaryHome home;
  HelperProcess holder({"hold-mutex", "freetypefont lock"});
  ASSERT_EQ(holder.readLine(), "locked");
  NamedMutex mutex(u"freetypefont lock");
  // Closing the helper's input is its cue to unlock and exit. The 100 ms delay gives this thread
  // time to be waiting inside try_lock_for first; an earlier release would still pass but would
  // not test the waiting.
  std::thread releaser([&] {
    std::this_thread::sleep_for(100ms);
    holder.closeInput();
  });
  EXPECT_TRUE(mutex.try_lock_for(60s));
  mutex.unlock();
  releaser.join();
  EXPECT_EQ(holder.wait(), 0);
}

TEST(NamedMutex, SerialisesIncrementsOfTwoProcessesAndThreadsHere) {
  testing::TemporaryHome home;
  const std::string counterFile = (home.path() / "counter").string();
  // The count lives in a file because processes share no memory. Each step reads, adds one and
  // rewrites the file, so any overlap loses an increment; three writers of 300 make 900.
  testing::writeFile(counterFile, "0");
  HelperProcess first({"count-under-mutex", "DownloadDAO mutex", counterFile, "300"});
  HelperProcess second({"count-under-mutex", "DownloadDAO mutex", counterFile, "300"});
  std::thread here([&] {
    NamedMutex mutex(u"DownloadDAO mutex");
    for (int i = 0; i < 300; ++i) {
      std::lock_guard guard(mutex);
      long count = std::stol(testing::readFile(counterFile));
      testing::writeFile(counterFile, std::to_string(count + 1));
    }
  });
  EXPECT_EQ(first.readLine(), "done");
  EXPECT_EQ(second.readLine(), "done");
  // All three writers must have finished before the file is read: the two "done" lines cover the
  // helpers and this join covers the local thread.
  here.join();
  EXPECT_EQ(testing::readFile(counterFile), "900");
}

TEST(NamedMutex, OddNamesBecomeFilesInsideTheLockFolder) {
  testing::TemporaryHome home;
  const std::u16string names[] = {
      u"Global\\Vantiro Shelf", u"../../escape", u"내서재", u"", u"a/b", u"a_b", u".hidden"};
  for (const auto& name : names) {
    NamedMutex mutex(name);
    ASSERT_TRUE(mutex.try_lock());
    mutex.unlock();
  }
  const auto folder = runtimeFolder() / "lumeno-locks";
  size_t files = 0;
  // Walks the whole runtime folder, so a file placed beside the lock folder fails the parent
  // check. One that climbed out of the runtime folder is not seen here, but then the count comes
  // to 6 instead of 7.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(runtimeFolder())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(entry.path().parent_path(), folder);
    EXPECT_NE(entry.path().filename().string().front(), '.');
    ++files;
  }
  EXPECT_EQ(files, std::size(names));  // "a/b" and "a_b" stay apart
}

TEST(SingleInstance, OneHolderPerNameAcrossObjectsAndProcesses) {
  testing::TemporaryHome home;
  auto shelf = SingleInstance::acquire(u"Global\\Vantiro Shelf");
  ASSERT_TRUE(shelf);
  EXPECT_FALSE(SingleInstance::acquire(u"Global\\Vantiro Shelf"));
  // Another name is free. The temporary result lets go of it at the end of the statement.
  EXPECT_TRUE(SingleInstance::acquire(u"Global\\Vantiro Sonaro"));
  {
    HelperProcess second({"single-instance", "Global\\Vantiro Shelf"});
    EXPECT_EQ(second.readLine(), "refused");
  }
  // Dropping the holder frees the name, so the next helper can own it and the refusal is then
  // checked the other way round, with this process as the one turned away.
  shelf.reset();

  HelperProcess owner({"single-instance", "Global\\Vantiro Shelf"});
  ASSERT_EQ(owner.readLine(), "held");
  EXPECT_FALSE(SingleInstance::acquire(u"Global\\Vantiro Shelf"));
  owner.kill();
  owner.wait();
  EXPECT_TRUE(SingleInstance::acquire(u"Global\\Vantiro Shelf"));
}

TEST(SingleInstance, WaitingAcquireTakesTheLockOnceTheHolderLetsGo) {
  testing::TemporaryHome home;
  auto holder = SingleInstance::acquire(u"Global\\Vantiro Sonaro");
  ASSERT_TRUE(holder);
  EXPECT_FALSE(SingleInstance::acquireWaiting(u"Global\\Vantiro Sonaro", 50ms));
  // The holder is touched only by this thread until the join, since the waiting call below goes by
  // the name. The join must come before the end of the test because the lambda refers to the local
  // holder.
  std::thread release([&] {
    std::this_thread::sleep_for(100ms);
    holder.reset();
  });
  EXPECT_TRUE(SingleInstance::acquireWaiting(u"Global\\Vantiro Sonaro", 30s));
  release.join();
}

TEST(Event, ManualResetReleasesEveryWaiterUntilReset) {
  // The first argument selects manual reset, the second the starting state.
  Event event(true, false);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) waiters.emplace_back([&] { woken += event.wait(60s); });
  // It does not matter whether a waiter starts before or after this: the signal stays until reset,
  // so a late one returns at once.
  event.set();
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(woken, 3);
  EXPECT_TRUE(event.wait(0ms));
  EXPECT_TRUE(event.wait(0ms));
  event.reset();
  EXPECT_FALSE(event.wait(10ms));
}

TEST(Event, AutoResetSignalWakesExactlyOneWaiter) {
  Event event(false, false);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) waiters.emplace_back([&] { woken += event.wait(); });
  event.set();
  // However the waiters and the set interleave, one signal releases one
  // waiter: the first wakes, and a while later still no other has.
  EXPECT_TRUE(lumeno::testing::waitForState([&] { return woken >= 1; }, [] { std::this_thread::sleep_for(1ms); }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(woken, 1);
  // Two waiters remain and they wait without a time-out. If these two signals merged into one, as
  // they do when nobody is waiting, a join would never return.
  event.set();
  event.set();
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(woken, 3);
  EXPECT_FALSE(event.wait(0ms));  // every signal was consumed
}

TEST(Event, AutoResetSignalWaitsForItsWaiter) {
  Event event(false, true);
  EXPECT_TRUE(event.wait(0ms));
  EXPECT_FALSE(event.wait(20ms));
  event.set();
  event.set();  // a second set of a signalled event adds nothing
  EXPECT_TRUE(event.wait(0ms));
  EXPECT_FALSE(event.wait(0ms));
}

TEST(Event, WaitAnyAnswersTheSignalledIndexOrTimesOut) {
  Event stop(true, false), work(false, false);
  Event* both[] = {&stop, &work};
  EXPECT_EQ(Event::waitAny(both, 20ms), -1);

  work.set();
  EXPECT_EQ(Event::waitAny(both, 0ms), 1);
  EXPECT_EQ(Event::waitAny(both, 0ms), -1);  // the auto-reset signal was consumed

  std::thread setter([&] {
    std::this_thread::sleep_for(50ms);
    work.set();
  });
  EXPECT_EQ(Event::waitAny(both), 1);
  setter.join();

  stop.set();
  work.set();
  EXPECT_EQ(Event::waitAny(both, 0ms), 0);  // the first signalled one
  EXPECT_EQ(Event::waitAny(both, 0ms), 0);  // manual reset stays signalled
  EXPECT_TRUE(work.wait(0ms));              // and the other kept its signal
}

TEST(Event, WaitAnyShareOfAnAutoResetSignalIsOneWaiter) {
  // Each waiter gets its own stop event, so the auto-reset one is all they compete for. A waiter
  // counts while the answer is index 1 and leaves on index 0.
  Event work(false, false), stopA(true, false), stopB(true, false);
  std::atomic<int> woken{0};
  auto waiter = [&](Event& stop) {
    Event* events[] = {&stop, &work};
    while (Event::waitAny(events) == 1) ++woken;
  };
  std::thread a(waiter, std::ref(stopA)), b(waiter, std::ref(stopB));
  for (int i = 0; i < 200; ++i) {
    work.set();
    // Wait until that signal was taken before giving the next, so none coalesce.
    if (!lumeno::testing::waitForState([&] { return woken >= i + 1; }, [] { std::this_thread::sleep_for(1ms); })) break;
  }
  // Leaves time for a surplus wake-up to show: one signal that released both threads would push
  // the count above 200.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(woken, 200);
  stopA.set();
  stopB.set();
  a.join();
  b.join();
}

TEST(Event, PingPongLosesNoSignal) {
  Event ping(false, false), pong(false, false);
  std::thread partner([&] {
    for (int i = 0; i < 2000; ++i) {
      // The time-out lets the partner end if a signal is lost, so that the join below can return.
      if (!ping.wait(60s)) return;
      pong.set();
    }
  });
  int answered = 0;
  for (int i = 0; i < 2000; ++i) {
    // Each side sets its event only after the other has consumed the previous signal, so sets
    // cannot merge and each of the 2000 rounds must be answered.
    ping.set();
    answered += pong.wait(60s);
  }
  partner.join();
  EXPECT_EQ(answered, 2000);
}

}  // namespace
}  // namespace lumeno
