// Named mutexes, single-instance locks and events.
//
// Only a few names cross processes (the database locks shared by the shelf
// and the reader, and the single-instance locks); they are flock()s on a
// per-user lock file plus an in-process recursive mutex of the same name.
// Every other mutex or event belongs to the object that owns it and is an
// ordinary in-process object: two objects never meet through a shared name.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno {

// A mutex named across threads and processes of one user.  Recursive for the
// owning thread; released by the kernel when the owning process dies.
// Satisfies Lockable, so std::lock_guard and std::unique_lock work.
class NamedMutex {
 public:
  explicit NamedMutex(std::u16string_view name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  void lock();
  bool try_lock();
  bool try_lock_for(std::chrono::milliseconds timeout);
  void unlock();
  // Waits until no other thread of this process holds the mutex; another
  // process's hold is not waited for.  For an owner going away, which must
  // outlive its own operations on other threads, but not wait on another
  // program.
  void waitUntilFreeHere();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// Holds a named single-instance lock for its lifetime.
class SingleInstance {
 public:
  // Nothing when another process (or another object here) holds the name.
  static std::unique_ptr<SingleInstance> acquire(std::u16string_view name);
  // The same, waiting up to `timeout` for a holder to let go (a program
  // replacing a running one it has asked to close); nothing after that.
  static std::unique_ptr<SingleInstance> acquireWaiting(std::u16string_view name, std::chrono::milliseconds timeout);
  ~SingleInstance();

 private:
  SingleInstance() = default;
  int fd_ = -1;
};

// A Windows-style event: manual reset (stays signalled until reset) or auto
// reset (a wait that succeeds consumes the signal; one waiter wakes per set).
class Event {
 public:
  Event(bool manualReset, bool initiallySignalled);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void set();
  void reset();
  // True when signalled within the time-out; a negative time-out waits forever.
  bool wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

  // Waits until any of the events is signalled: the index of the first
  // signalled one (consuming an auto-reset signal), or -1 on time-out.
  static int waitAny(std::span<Event* const> events, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

 private:
  // A wait in progress.  A wait on several events registers with each of
  // them; set() hands an auto-reset signal to the oldest registered waiter
  // that has not been woken yet, so exactly one waiter takes it.
  struct Waiter;
  struct Registration {
    Waiter* waiter;
    int index;  // of this event in the waiter's list
  };
  static bool wake(Waiter& waiter, int index);

  bool manualReset_;
  bool signalled_;
  std::mutex mutex_;
  std::vector<Registration> waiters_;  // oldest first
};

}  // namespace lumeno
