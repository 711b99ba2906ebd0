// The note changes waiting for the notes file; see waiting_note_writes.h.
#include "waiting_note_writes.h"

#include <algorithm>

#include "close_uploads.h"
#include "db/readinfo.h"
#include "kept_note_changes.h"
#include "platform/sync.h"
#include "shelvane/shelvane.h"

namespace lumeno::shelvane {

namespace {

bool sameFile(const BookFile& left, const BookFile& right) {
  return left.bookNum == right.bookNum && left.splitNum == right.splitNum && left.fileType == right.fileType;
}

}  // namespace

WaitingNoteWrites& WaitingNoteWrites::process() {
  // The module objects the waiting writes hold hand their uploads over as
  // they go, also at the end: the hand-over must outlive this.
  CloseUploads::of();
  static WaitingNoteWrites writes;
  return writes;
}

WaitingNoteWrites::~WaitingNoteWrites() { end(); }

void WaitingNoteWrites::end() {
  std::thread ended;
  Write keptWrite;  // its changes stay on disk; released outside the lock
  {
    std::lock_guard hold(lock_);
    ending_ = true;
    ended = std::move(thread_);
    keptWrite = std::move(keptWrite_);
    keptWrite_ = nullptr;
    kept_.clear();
  }
  changed_.notify_all();
  if (ended.joinable()) ended.join();
  keepUnwritten();
}

void WaitingNoteWrites::keepUnwritten() {
  std::deque<Waiting> unwritten;
  std::filesystem::path file;
  {
    std::lock_guard hold(lock_);
    unwritten.swap(waiting_);
    file = keptFile_;
  }
  if (unwritten.empty()) return;
  NamedMutex notes(ReadInfoDAO::kMutexName);
  std::lock_guard hold(notes);
  std::vector<NoteChange> kept = readKeptChanges(file);
  for (const Waiting& waiting : unwritten) kept.push_back(waiting.change);
  writeKeptChanges(file, kept);
}

bool WaitingNoteWrites::holdsChanges() const {
  std::lock_guard hold(lock_);
  return !waiting_.empty() || keptWrite_;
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
    keptFile_ = keptNoteChangesFile();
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
  for (const NoteChange& kept : kept_)
    if (sameFile(kept.file, file)) found.push_back(kept);
  for (const Waiting& waiting : waiting_)
    if (sameFile(waiting.change.file, file)) found.push_back(waiting.change);
  return found;
}

void WaitingNoteWrites::takeKeptChanges(Write write) {
  const std::filesystem::path file = keptNoteChangesFile();
  {
    std::lock_guard hold(lock_);
    // Already taken, by an earlier library open of this process.
    if (keptWrite_ || ending_) return;
  }
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return;
  std::vector<NoteChange> left;
  if (writeKept(file, write, left, std::chrono::steady_clock::now() + kOpenWrites) == SHELVANE_WRITE_DONE) return;
  std::thread finished;
  {
    std::lock_guard hold(lock_);
    keptFile_ = file;
    keptWrite_ = std::move(write);
    kept_ = std::move(left);
    if (running_) return;
    running_ = true;
    finished = std::move(thread_);
    thread_ = std::thread([this] { run(); });
  }
  if (finished.joinable()) finished.join();
}

int WaitingNoteWrites::writeKept(const std::filesystem::path& file, const Write& write, std::vector<NoteChange>& left,
                                 std::chrono::steady_clock::time_point until) {
  // Held across the read, the writes and the file's rewrites: another
  // program taking the same file then finds only what is left.
  NamedMutex notes(ReadInfoDAO::kMutexName);
  std::lock_guard hold(notes);
  left = readKeptChanges(file);
  int outcome = SHELVANE_WRITE_DONE;
  size_t written = 0;
  // The file is rewritten once the changes written since its last rewrite
  // reach a quarter of those left: a few changes are dropped from it one by
  // one, and many cost rewrites that shrink geometrically, so the whole
  // costs in proportion to the file.  A kill at most writes again, in
  // order, the changes since the last rewrite, which leaves the same notes.
  size_t sinceRewrite = 0;
  while (written < left.size()) {
    if (std::chrono::steady_clock::now() >= until) {
      outcome = SHELVANE_WRITE_BUSY;  // the rest is for the thread
      break;
    }
    outcome = write(left[written]);
    if (outcome != SHELVANE_WRITE_DONE && outcome != SHELVANE_WRITE_REFUSED) break;
    ++written;
    if (++sinceRewrite * 4 >= left.size() - written) {
      writeKeptChanges(file, {left.begin() + std::ptrdiff_t(written), left.end()});
      sinceRewrite = 0;
    }
  }
  if (sinceRewrite > 0) writeKeptChanges(file, {left.begin() + std::ptrdiff_t(written), left.end()});
  left.erase(left.begin(), left.begin() + std::ptrdiff_t(written));
  if (left.empty()) {
    writeKeptChanges(file, left);  // removes what did not read, said already
    return SHELVANE_WRITE_DONE;
  }
  return outcome == SHELVANE_WRITE_REFUSED ? SHELVANE_WRITE_DONE : outcome;
}

void WaitingNoteWrites::run() {
  std::unique_lock hold(lock_);
  while ((keptWrite_ || !waiting_.empty()) && !ending_) {
    int outcome = SHELVANE_WRITE_DONE;
    if (keptWrite_) {
      // What an ended program kept goes first: it was made earlier.
      const Write write = keptWrite_;
      const std::filesystem::path file = keptFile_;
      hold.unlock();
      std::vector<NoteChange> left;
      outcome = writeKept(file, write, left, std::chrono::steady_clock::time_point::max());
      hold.lock();
      kept_ = std::move(left);
      if (outcome == SHELVANE_WRITE_DONE) {
        keptWrite_ = nullptr;
        blockingCause_.reset();
        changed_.notify_all();
        continue;
      }
    } else {
      const Waiting first = waiting_.front();
      hold.unlock();
      outcome = first.write(first.change);
      hold.lock();
    }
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
