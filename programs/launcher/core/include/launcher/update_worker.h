// The update dialog's worker: installs the changed files one by one through
// ParvoUpdate on a thread of its own and tells its owner what to show.
//
// The stop event belongs to the worker alone; the owner's exit sets it and
// calls the library's own stop, which ends the transfer under way, a
// stalled download too (the library ignores what the progress function
// answers).  The library reports progress through a plain function, which
// reaches the running worker through one process-wide pointer.
// Every report runs on the worker's thread: the owner posts them to its
// window and never waits on the window's thread from them.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

#include "launcher/update_bindings.h"
#include "platform/sync.h"

namespace lumeno::launcher {

class UpdateWorkerReports {
 public:
  virtual ~UpdateWorkerReports() = default;
  // Before the first file: `count` files.
  virtual void onFileCount(int32_t count) = 0;
  // File `index` (its name `name`) starts; its bar is back at 0.
  virtual void onFileStarted(int32_t index, const std::u16string& name) = 0;
  // `total` bytes (-1 without a length, 0 unknown yet), `written` so far.
  virtual void onFileProgress(int32_t total, int64_t written) = 0;
  // `done` files of the set are finished.
  virtual void onFilesDone(int32_t done) = 0;
  // The run ended without a stop: every file installed, or not.
  virtual void onUpdateDone(bool ok) = 0;
};

class UpdateWorker {
 public:
  UpdateWorker(ParvoUpdateBinding& binding, UpdateWorkerReports& reports);
  // Stops and joins.
  ~UpdateWorker();
  UpdateWorker(const UpdateWorker&) = delete;
  UpdateWorker& operator=(const UpdateWorker&) = delete;

  void start();
  // Asks the worker to stop and the library to end its transfer.
  void stop();
  // Waits for the worker's thread to end.
  void join();
  bool running() const { return thread.joinable(); }

 private:
  void runUpdate();
  bool processFiles();
  bool stopRequested(std::chrono::milliseconds wait);
  static int32_t onFileProgress(int32_t total, int32_t bytesThisStep);

  ParvoUpdateBinding& binding;
  UpdateWorkerReports& reports;
  Event stopEvent{true, false};
  int64_t written = 0;
  std::thread thread;
};

}  // namespace lumeno::launcher
