// The update dialog's worker (see update_worker.h).
#include "launcher/update_worker.h"

#include <atomic>

namespace lumeno::launcher {

namespace {

// The worker whose files are being processed; the library's progress
// function has no context argument.
std::atomic<UpdateWorker*> runningWorker{nullptr};

}  // namespace

UpdateWorker::UpdateWorker(ParvoUpdateBinding& binding, UpdateWorkerReports& reports)
    : binding(binding), reports(reports) {}

UpdateWorker::~UpdateWorker() {
  stop();
  join();
}

void UpdateWorker::start() {
  if (!thread.joinable()) thread = std::thread([this] { runUpdate(); });
}

void UpdateWorker::stop() {
  stopEvent.set();
  binding.stop();
}

void UpdateWorker::join() {
  if (thread.joinable()) thread.join();
}

bool UpdateWorker::stopRequested(std::chrono::milliseconds wait) { return stopEvent.wait(wait); }

void UpdateWorker::runUpdate() {
  const bool ok = processFiles();
  // A stopped run shows nothing: the window is closing.
  if (!stopRequested(std::chrono::milliseconds(10))) reports.onUpdateDone(ok);
}

bool UpdateWorker::processFiles() {
  UpdateWorker* expected = nullptr;
  if (!runningWorker.compare_exchange_strong(expected, this)) return false;
  struct Release {
    UpdateWorker* self;
    ~Release() { runningWorker.store(nullptr); }
  } release{this};

  const int32_t count = binding.getCount();
  reports.onFileCount(count);
  for (int32_t index = 0; index < count; ++index) {
    // Only asks: a pause before each file would add minutes to a large set.
    if (stopRequested(std::chrono::milliseconds(0))) return false;
    reports.onFileStarted(index, binding.getFileName(index));
    written = 0;
    if (!binding.process(index, &UpdateWorker::onFileProgress)) return false;
    if (!stopRequested(std::chrono::milliseconds(0))) reports.onFilesDone(index + 1);
  }
  return true;
}

int32_t UpdateWorker::onFileProgress(int32_t total, int32_t bytesThisStep) {
  UpdateWorker* worker = runningWorker.load();
  if (!worker || worker->stopRequested(std::chrono::milliseconds(0))) return 1;
  if (bytesThisStep <= 0 && total == 0) return 1;
  if (bytesThisStep > 0) worker->written += bytesThisStep;
  worker->reports.onFileProgress(total, worker->written);
  return 1;
}

}  // namespace lumeno::launcher
