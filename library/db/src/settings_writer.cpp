// The shelf's settings written off the caller's thread; see settings_writer.h.
#include "settings_writer.h"

#include <algorithm>

namespace {
std::atomic<SettingsWriter*> runningWriter{nullptr};
}  // namespace

SettingsWriter& SettingsWriter::started() {
  // Never destroyed: a settings object may still flush while the process's
  // other statics are torn down, and the thread then simply ends with it.
  static SettingsWriter* writer = [] {
    auto* made = new SettingsWriter();
    runningWriter.store(made);
    return made;
  }();
  return *writer;
}

void SettingsWriter::write(std::u16string_view keyPath, std::u16string_view name, lumeno::RegistryValue value) {
  started().enqueue(keyPath, name, std::move(value));
}

void SettingsWriter::flush() {
  if (SettingsWriter* writer = runningWriter.load()) writer->waitForQueued();
}

SettingsWriter::SettingsWriter() : thread_([this] { run(); }) {}

void SettingsWriter::enqueue(std::u16string_view keyPath, std::u16string_view name, lumeno::RegistryValue value) {
  {
    std::lock_guard lock(mutex_);
    auto same = std::find_if(queue_.begin(), queue_.end(),
                             [&](const Pending& pending) { return pending.keyPath == keyPath && pending.name == name; });
    if (same != queue_.end()) {
      same->value = std::move(value);  // not yet written: it goes out with the latest value instead
      return;
    }
    queue_.push_back({std::u16string(keyPath), std::u16string(name), std::move(value), ++lastQueued_});
  }
  queued_.notify_one();
}

void SettingsWriter::waitForQueued() {
  std::unique_lock lock(mutex_);
  const uint64_t target = lastQueued_;
  written_.wait(lock, [&] { return lastWritten_ >= target; });
}

void SettingsWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return !queue_.empty(); });
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    // The store takes its own file lock, reads, replaces the file and syncs
    // it; no settings object's lock is held meanwhile.
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, next.keyPath, next.name, next.value);
    lock.lock();
    lastWritten_ = next.sequence;
    written_.notify_all();
  }
}
