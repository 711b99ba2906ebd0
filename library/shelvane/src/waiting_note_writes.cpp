// The queue of kept note changes and its thread; see waiting_note_writes.h.
#include "waiting_note_writes.h"

#include <random>
#include <vector>

#include "close_uploads.h"
#include "kept_note_changes.h"
#include "note_write.h"
#include "platform/atomic_file.h"
#include "shelvane/shelvane.h"
#include "shelvane_impl.h"

namespace lumeno::shelvane {

WaitingNoteWrites& WaitingNoteWrites::process() {
  // The module objects the queue holds hand their uploads over as they
  // go, also at the end: the hand-over must outlive this.
  CloseUploads::of();
  static WaitingNoteWrites writes;
  return writes;
}

WaitingNoteWrites::WaitingNoteWrites() : nextTag_(std::random_device()() | uint64_t(std::random_device()()) << 32) {}

WaitingNoteWrites::~WaitingNoteWrites() { end(); }

void WaitingNoteWrites::libraryOpened(const FW::RefPtr<shelf::VantiroShelf>& data) {
  auto writer = FW::RefPtr<Shelvane_impl>::adopt(new Shelvane_impl(data));
  writer->leaveUploadsToSync();
  // Left by an older program killed while it rewrote the kept file.
  removeStaleTemporaries(keptNoteChangesFile());
  std::thread finished;
  {
    std::lock_guard hold(lock_);
    std::swap(writer_, writer);  // the earlier one goes outside the lock
    ++openings_;
    finished = startLocked();
  }
  if (finished.joinable()) finished.join();
}

void WaitingNoteWrites::libraryClosed() {
  std::thread ended;
  {
    std::unique_lock hold(lock_);
    --openings_;
    ++stopsAsked_;
    changed_.notify_all();
    // A thread that only looks for changes ends with the library, before
    // the caller goes on (its program may end next); one with changes to
    // write goes on writing them.  The library opened again meanwhile
    // keeps its thread.
    changed_.wait(hold, [&] { return !running_ || writing_ || openings_ > 0; });
    --stopsAsked_;
    if (!running_) ended = std::move(thread_);
  }
  if (ended.joinable()) ended.join();
}

void WaitingNoteWrites::end() {
  std::thread ended;
  FW::RefPtr<Shelvane_impl> writer;
  std::unordered_map<uint64_t, Maker> makers;  // their changes stay on disk
  {
    std::lock_guard hold(lock_);
    ending_ = true;
    ++stopsAsked_;  // for good
    ended = std::move(thread_);
  }
  changed_.notify_all();
  if (ended.joinable()) ended.join();
  std::lock_guard hold(lock_);
  std::swap(writer, writer_);
  makers.swap(makers_);
}

std::optional<int> WaitingNoteWrites::blockingCause() const {
  std::lock_guard hold(lock_);
  return blockingCause_;
}

uint64_t WaitingNoteWrites::remember(FW::RefPtr<Shelvane_impl> maker) {
  std::lock_guard hold(lock_);
  const uint64_t tag = nextTag_++;
  makers_[tag] = {remembered_++, std::move(maker)};
  return tag;
}

void WaitingNoteWrites::forget(uint64_t tag) {
  Maker gone;  // released outside the lock
  std::lock_guard hold(lock_);
  if (auto found = makers_.find(tag); found != makers_.end()) {
    gone = std::move(found->second);
    makers_.erase(found);
  }
}

void WaitingNoteWrites::wake() {
  std::thread finished;
  {
    std::lock_guard hold(lock_);
    woken_ = true;
    finished = startLocked();
  }
  changed_.notify_all();
  if (finished.joinable()) finished.join();
}

std::thread WaitingNoteWrites::startLocked() {
  if (running_ || ending_) return {};
  running_ = true;
  std::thread finished = std::move(thread_);
  thread_ = std::thread([this] { run(); });
  return finished;
}

FW::RefPtr<Shelvane_impl> WaitingNoteWrites::writerOf(uint64_t tag) {
  std::lock_guard hold(lock_);
  if (auto found = makers_.find(tag); tag != 0 && found != makers_.end()) return found->second.object;
  return writer_;
}

void WaitingNoteWrites::run() {
  KeptCursor cursor;
  std::unique_lock hold(lock_);
  while (!ending_) {
    woken_ = false;
    const uint64_t rememberedBefore = remembered_;
    hold.unlock();
    const KeptWrite step = writeFirstKeptChange(
        cursor, [this](uint64_t tag) { return writerOf(tag); }, [this] { return stopsAsked_ > 0; });
    std::vector<Maker> done;
    hold.lock();
    writing_ = step.step != KeptWrite::Step::Nothing;
    if (writing_) changed_.notify_all();
    if (step.step == KeptWrite::Step::Written) {
      blockingCause_.reset();
      if (auto found = makers_.find(step.maker); step.maker != 0 && found != makers_.end()) {
        done.push_back(std::move(found->second));
        makers_.erase(found);
      }
    } else if (step.step == KeptWrite::Step::Nothing) {
      blockingCause_.reset();
      // What this program kept before the look and is not there any more
      // was written by another program.
      std::erase_if(makers_, [&](auto& entry) {
        if (entry.second.order >= rememberedBefore) return false;
        done.push_back(std::move(entry.second));
        return true;
      });
    }
    if (!done.empty()) {
      // The objects go outside the lock: their end hands their uploads on.
      hold.unlock();
      done.clear();
      hold.lock();
    }
    if (step.step == KeptWrite::Step::Written) continue;
    if (step.step == KeptWrite::Step::Nothing) {
      if (openings_ == 0 && !woken_) break;
      changed_.wait_for(hold, kWatchPause, [&] { return ending_ || woken_ || openings_ == 0; });
    } else if (step.outcome == SHELVANE_WRITE_BUSY) {
      changed_.wait_for(hold, kHeldPause, [&] { return ending_; });
    } else {
      blockingCause_ = step.outcome;
      changed_.wait_for(hold, kRetryPause, [&] { return ending_; });
    }
  }
  running_ = false;
  writing_ = false;
  changed_.notify_all();
}

}  // namespace lumeno::shelvane
