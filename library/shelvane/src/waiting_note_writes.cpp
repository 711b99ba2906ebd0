// The note changes waiting for the notes file; see waiting_note_writes.h.
#include "waiting_note_writes.h"

#include <algorithm>

#include "shelvane/shelvane.h"

namespace lumeno::shelvane {

namespace {

bool sameFile(const BookFile& left, const BookFile& right) {
  return left.bookNum == right.bookNum && left.splitNum == right.splitNum && left.fileType == right.fileType;
}

}  // namespace

WaitingNoteWrites& WaitingNoteWrites::process() {
  static WaitingNoteWrites writes;
  return writes;
}

WaitingNoteWrites::~WaitingNoteWrites() {
  waitUntilWritten(std::chrono::duration_cast<std::chrono::milliseconds>(kEndWait));
  std::thread ended;
  {
    std::lock_guard hold(lock_);
    ending_ = true;
    ended = std::move(thread_);
  }
  changed_.notify_all();
  if (ended.joinable()) ended.join();
}

bool WaitingNoteWrites::holdsChanges() const {
  std::lock_guard hold(lock_);
  return !waiting_.empty();
}

std::optional<int> WaitingNoteWrites::blockingCause() const {
  std::lock_guard hold(lock_);
  return blockingCause_;
}

void WaitingNoteWrites::add(NoteChange change, Write write) {
  std::thread finished;
  {
    std::lock_guard hold(lock_);
    waiting_.push_back({std::move(change), std::move(write)});
    if (running_ || ending_) return;
    running_ = true;
    // The thread of an earlier run has ended its work; it is joined here.
    finished = std::move(thread_);
    thread_ = std::thread([this] { run(); });
  }
  if (finished.joinable()) finished.join();
}

std::vector<NoteChange> WaitingNoteWrites::changesOf(const BookFile& file) const {
  std::vector<NoteChange> found;
  std::lock_guard hold(lock_);
  for (const Waiting& waiting : waiting_)
    if (sameFile(waiting.change.file, file)) found.push_back(waiting.change);
  return found;
}

bool WaitingNoteWrites::waitUntilWritten(std::chrono::milliseconds limit) {
  std::unique_lock hold(lock_);
  return changed_.wait_for(hold, limit, [&] { return waiting_.empty(); });
}

void WaitingNoteWrites::run() {
  std::unique_lock hold(lock_);
  while (!waiting_.empty() && !ending_) {
    const Waiting first = waiting_.front();
    hold.unlock();
    const int outcome = first.write(first.change);
    hold.lock();
    if (outcome == SHELVANE_WRITE_BUSY) {
      changed_.wait_for(hold, kHeldPause, [&] { return ending_; });
      continue;
    }
    if (outcome == SHELVANE_WRITE_DONE || outcome == SHELVANE_WRITE_REFUSED) {
      waiting_.pop_front();
      blockingCause_.reset();
      changed_.notify_all();
      continue;
    }
    blockingCause_ = outcome;
    changed_.wait_for(hold, kRetryPause, [&] { return ending_; });
  }
  running_ = false;
  changed_.notify_all();
}

}  // namespace lumeno::shelvane
