// Writes the shelf's settings values to their file on a thread of its own, in
// the order they were set, so that a setter called on the window thread never
// waits for a synced file write.
//
// One writer serves the whole process: the shelf, its book-file code and its
// tests each make settings objects of their own over the same key, and a value
// one of them sets must reach the file before a later value of the same name
// and before another object reads the file again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/registry.h"

class SettingsWriter {
 public:
  // Queues `value` under `name` of the key `keyPath` in the user's store.  A
  // value of the same name still queued takes `value` in its place, so the
  // latest one wins and a flush waiting for the earlier one sees it written.
  // The process's writer thread starts with the first value.
  static void write(std::u16string_view keyPath, std::u16string_view name, lumeno::RegistryValue value);
  // Returns once every value queued before the call is in the file (or its
  // write has failed, as a direct write would have); at once when nothing was
  // ever queued.
  static void flush();

 private:
  struct Pending {
    std::u16string keyPath;
    std::u16string name;
    lumeno::RegistryValue value;
    uint64_t sequence;
  };

  SettingsWriter();
  static SettingsWriter& started();
  void enqueue(std::u16string_view keyPath, std::u16string_view name, lumeno::RegistryValue value);
  void waitForQueued();
  void run();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable written_;
  std::deque<Pending> queue_;
  uint64_t lastQueued_ = 0;
  uint64_t lastWritten_ = 0;
  std::thread thread_;
};
