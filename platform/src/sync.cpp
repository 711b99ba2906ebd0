// Named mutexes, single-instance locks and events; see sync.h.
//
// A named mutex is two locks taken in turn: an in-process owner record (so
// threads of one process queue on a condition variable and the owning thread
// may lock again) and an flock on the name's lock file (so processes
// exclude each other, and the kernel frees the lock when the owner dies).
// All objects of one name in a process share one record and one descriptor,
// because two descriptors of one process would exclude each other.
#include "platform/sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <thread>

#include "file_store.h"
#include "platform/known_folders.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// Opens (creating) the lock file of a name; -1 when the per-user runtime
// folder is unusable.  Close-on-exec, so started programs never inherit it
// and keep a lock alive after its owner died.
int openLockFile(std::u16string_view name) {
  const std::filesystem::path runtime = runtimeFolder();
  if (runtime.empty()) return -1;
  const std::filesystem::path folder = runtime / "lumeno-locks";
  if (!detail::makePrivateFolders(folder)) return -1;
  const std::filesystem::path file = folder / detail::safeFileNameFor(name, 64, ".lock");
  return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool flockRetrying(int fd, int operation) {
  int result;
  do result = ::flock(fd, operation);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

// --- NamedMutex ------------------------------------------------------------

struct NamedMutex::Shared {
  std::string key;
  int fd = -1;  // -1: the lock file could not be opened; the mutex then only excludes this process's threads
  std::mutex mutex;
  std::condition_variable released;
  std::thread::id owner;
  unsigned depth = 0;

  // The records of this process by name.  Never destroyed: mutexes held in
  // static objects may outlive it otherwise.
  struct Table {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<Shared>> byName;
  };
  static Table& table() {
    static auto* table = new Table;
    return *table;
  }

  ~Shared() {
    if (fd >= 0) ::close(fd);
    std::lock_guard guard(table().mutex);
    auto entry = table().byName.find(key);
    if (entry != table().byName.end() && entry->second.expired()) table().byName.erase(entry);
  }
};

NamedMutex::NamedMutex(std::u16string_view name) {
  std::lock_guard guard(Shared::table().mutex);
  std::string key = utf16ToUtf8(name);
  auto& entry = Shared::table().byName[key];
  shared_ = entry.lock();
  if (shared_) return;
  shared_ = std::make_shared<Shared>();
  shared_->key = key;
  shared_->fd = openLockFile(name);
  entry = shared_;
}

NamedMutex::~NamedMutex() = default;

void NamedMutex::lock() {
  Shared& s = *shared_;
  std::unique_lock guard(s.mutex);
  const auto self = std::this_thread::get_id();
  if (s.depth > 0 && s.owner == self) {
    ++s.depth;
    return;
  }
  s.released.wait(guard, [&] { return s.depth == 0; });
  s.owner = self;
  s.depth = 1;
  guard.unlock();
  // Other threads of this process now wait on the owner record; only this
  // thread waits for other processes.
  if (s.fd >= 0) flockRetrying(s.fd, LOCK_EX);
}

bool NamedMutex::try_lock() { return try_lock_for(std::chrono::milliseconds(0)); }

bool NamedMutex::try_lock_for(std::chrono::milliseconds timeout) {
  Shared& s = *shared_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock guard(s.mutex);
  const auto self = std::this_thread::get_id();
  if (s.depth > 0 && s.owner == self) {
    ++s.depth;
    return true;
  }
  if (!s.released.wait_until(guard, deadline, [&] { return s.depth == 0; })) return false;
  s.owner = self;
  s.depth = 1;
  guard.unlock();
  if (s.fd < 0 || flockRetrying(s.fd, LOCK_EX | LOCK_NB)) return true;
  // flock has no timed wait: retry with growing pauses until the deadline.
  for (auto pause = std::chrono::milliseconds(1); std::chrono::steady_clock::now() < deadline;
       pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - std::chrono::steady_clock::now()));
    if (flockRetrying(s.fd, LOCK_EX | LOCK_NB)) return true;
  }
  guard.lock();
  s.depth = 0;
  s.owner = {};
  s.released.notify_all();
  return false;
}

void NamedMutex::waitUntilFreeHere() {
  Shared& s = *shared_;
  std::unique_lock guard(s.mutex);
  const auto self = std::this_thread::get_id();
  s.released.wait(guard, [&] { return s.depth == 0 || s.owner == self; });
}

void NamedMutex::unlock() {
  Shared& s = *shared_;
  std::lock_guard guard(s.mutex);
  // Like ReleaseMutex, a thread that does not own the mutex cannot release it.
  if (s.depth == 0 || s.owner != std::this_thread::get_id()) return;
  if (--s.depth > 0) return;
  if (s.fd >= 0) flockRetrying(s.fd, LOCK_UN);
  s.owner = {};
  s.released.notify_all();
}

// --- SingleInstance --------------------------------------------------------

std::unique_ptr<SingleInstance> SingleInstance::acquire(std::u16string_view name) {
  // A descriptor of its own: an flock on it conflicts with every other
  // descriptor of the file, in this process as in others.
  int fd = openLockFile(name);
  if (fd < 0) return nullptr;
  if (!flockRetrying(fd, LOCK_EX | LOCK_NB)) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<SingleInstance> instance(new SingleInstance);
  instance->fd_ = fd;
  return instance;
}

std::unique_ptr<SingleInstance> SingleInstance::acquireWaiting(std::u16string_view name,
                                                               std::chrono::milliseconds timeout) {
  // flock has no time-out and the kernel tells nobody when a lock is freed,
  // so the wait looks again at short, sleeping intervals.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto instance = acquire(name)) return instance;
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);
}

// --- Event -----------------------------------------------------------------

struct Event::Waiter {
  std::mutex mutex;
  std::condition_variable woken;
  int wokenBy = -1;  // index of the event that woke this wait, -1 while none
};

Event::Event(bool manualReset, bool initiallySignalled) : manualReset_(manualReset), signalled_(initiallySignalled) {}

bool Event::wake(Waiter& waiter, int index) {
  std::lock_guard guard(waiter.mutex);
  if (waiter.wokenBy >= 0) return false;
  waiter.wokenBy = index;
  waiter.woken.notify_one();
  return true;
}

void Event::set() {
  std::lock_guard guard(mutex_);
  if (manualReset_) {
    signalled_ = true;
    for (const auto& registration : waiters_) wake(*registration.waiter, registration.index);
    return;
  }
  if (signalled_) return;
  for (const auto& registration : waiters_)
    if (wake(*registration.waiter, registration.index)) return;  // that waiter took the signal
  signalled_ = true;
}

void Event::reset() {
  std::lock_guard guard(mutex_);
  signalled_ = false;
}

bool Event::wait(std::chrono::milliseconds timeout) {
  Event* self = this;
  return waitAny(std::span<Event* const>(&self, 1), timeout) == 0;
}

int Event::waitAny(std::span<Event* const> events, std::chrono::milliseconds timeout) {
  if (events.empty()) return -1;
  Waiter waiter;
  // Register with each event in turn, unless one is already signalled or an
  // event registered earlier has woken us meanwhile.  Marking the waiter as
  // woken before consuming a signal keeps any other event from handing it a
  // second one that would then be lost.
  size_t registered = 0;
  for (; registered < events.size(); ++registered) {
    Event& event = *events[registered];
    std::lock_guard eventGuard(event.mutex_);
    std::lock_guard waiterGuard(waiter.mutex);
    if (waiter.wokenBy >= 0) break;
    if (event.signalled_) {
      waiter.wokenBy = int(registered);
      if (!event.manualReset_) event.signalled_ = false;
      break;
    }
    event.waiters_.push_back({&waiter, int(registered)});
  }
  {
    std::unique_lock guard(waiter.mutex);
    auto woken = [&] { return waiter.wokenBy >= 0; };
    if (timeout.count() < 0)
      waiter.woken.wait(guard, woken);
    else
      waiter.woken.wait_for(guard, timeout, woken);
  }
  for (size_t i = 0; i < registered; ++i) {
    std::lock_guard guard(events[i]->mutex_);
    std::erase_if(events[i]->waiters_, [&](const Registration& r) { return r.waiter == &waiter; });
  }
  // Once unregistered nothing can wake us any more; a signal handed over
  // after the time-out but before that is still ours to report.
  std::lock_guard guard(waiter.mutex);
  return waiter.wokenBy;
}

}  // namespace lumeno
