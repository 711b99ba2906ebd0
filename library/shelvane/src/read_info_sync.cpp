// The note worker's queue, thread and jobs, and the merge of the store's
// notes into the library; see read_info_sync.h.
#include "read_info_sync.h"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "db/change_order.h"
#include "db/sqlite.h"
#include "store_place_mark.h"

namespace lumeno::shelvane {
namespace {

// How long a job's statement waits for a library file another program holds.
constexpr int kLibraryWaitMs = 250;

bool storeHasNote(const ReadInfoDTO& row) { return row.getUploadedYn() == u"Y" || row.getUploadId() != 0; }

// A row whose latest state the store has not seen yet.
bool isPending(const ReadInfoDTO& row) { return row.getUploadedYn() != u"Y" || row.getDeletedYn() == u"Y"; }

// The reader holds a module object for its notes and one for the store's
// page of the open book, and both synchronise that book when it opens: were
// their workers to run at once, each would send the notes still waiting in
// the library, and the store would receive them twice.  One transfer at a
// time in the process lets the second worker find them sent.  A worker
// stopped while it waits gives up its turn, so closing a book never waits
// for another object's request.
class TransferGate {
 public:
  // False when `stopped` was set before the turn came.
  bool enter(const std::atomic<bool>& stopped) {
    std::unique_lock hold(lock_);
    turn_.wait(hold, [&] { return !busy_ || stopped; });
    if (stopped) return false;
    busy_ = true;
    return true;
  }
  void leave() {
    {
      std::lock_guard hold(lock_);
      busy_ = false;
    }
    turn_.notify_all();
  }
  // Wakes the waiting workers to look at their stop flags.
  void wake() {
    { std::lock_guard hold(lock_); }
    turn_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable turn_;
  bool busy_ = false;
};

TransferGate& transferGate() {
  static TransferGate gate;
  return gate;
}

// How many merges of the store's notes changed the library's notes of each
// book file in this process.  The reader's two module objects of one open
// book both synchronise it, and the merge of either may be the one that
// brings the store's notes: a wait for them counts both.
class MergeCounts {
 public:
  uint64_t of(const BookFile& file) {
    std::lock_guard hold(lock_);
    return counts_[keyOf(file)];
  }
  void add(const BookFile& file) {
    std::lock_guard hold(lock_);
    ++counts_[keyOf(file)];
  }

 private:
  using Key = std::tuple<std::u16string, std::u16string, std::u16string>;
  static Key keyOf(const BookFile& file) { return {file.bookNum, file.splitNum, file.fileType}; }
  std::mutex lock_;
  std::map<Key, uint64_t> counts_;
};

MergeCounts& mergeCounts() {
  static MergeCounts counts;
  return counts;
}

// The store's reading place of the book file: nothing when the store could
// not be asked, null when it keeps none.
std::optional<FW::RefPtr<ReadInfoDTO>> askStorePlace(StoreExchange& exchange, const BookFile& file,
                                                     std::u16string_view memberNum) {
  const XmlNode root = exchange.get(kNoteListPath, buildListQuery(file, memberNum, true));
  if (root.isEmpty()) return std::nullopt;
  const XmlNode row = root.findChild(u"row");
  return row.isEmpty() ? FW::RefPtr<ReadInfoDTO>() : parseNoteRow(row, file);
}

}  // namespace

void touchWorkerStatics() {
  transferGate();
  mergeCounts();
}

void ReadInfoSync::addNoteJob(int32_t noteId, std::u16string memberNum) {
  if (noteId <= 0) return;
  Job job;
  job.noteId = noteId;
  job.memberNum = std::move(memberNum);
  addJob(std::move(job));
}

void ReadInfoSync::addSyncJob(BookFile file, std::u16string memberNum) {
  {
    std::lock_guard hold(lock_);
    const bool known = std::any_of(synchronised_.begin(), synchronised_.end(), [&](const auto& seen) {
      return seen.first.bookNum == file.bookNum && seen.first.splitNum == file.splitNum &&
             seen.first.fileType == file.fileType;
    });
    if (!known) synchronised_.emplace_back(file, mergeCounts().of(file));
  }
  Job job;
  job.file = std::move(file);
  job.memberNum = std::move(memberNum);
  addJob(std::move(job));
}

void ReadInfoSync::addJob(Job job) {
  std::lock_guard hold(lock_);
  if (exiting_ || finishing_) return;
  job.serial = ++jobCount_;
  queue_.push_back(std::move(job));
  if (!running_) {
    // A worker that found the queue empty has marked itself gone under this
    // lock and only returns after that, so the join does not wait.
    if (thread_.joinable()) thread_.join();
    running_ = true;
    thread_ = std::thread(&ReadInfoSync::threadProc, this);
  }
  wake_.notify_one();
}

void ReadInfoSync::stop() {
  {
    std::lock_guard hold(lock_);
    exiting_ = true;
    // Dropped jobs lose nothing: their rows still wait in the library.
    queue_.clear();
  }
  wake_.notify_all();
  idle_.notify_all();
  stopRequested_ = true;
  transferGate().wake();
  store_.cancel();
  if (thread_.joinable()) thread_.join();
}

void ReadInfoSync::finish() {
  std::lock_guard hold(lock_);
  finishing_ = true;
  std::erase_if(queue_, [](const Job& job) { return job.noteId == 0; });
  // A worker waiting for a retry looks again: nothing more will come.
  wake_.notify_all();
}

bool ReadInfoSync::isFinishing() {
  std::lock_guard hold(lock_);
  return finishing_;
}

bool ReadInfoSync::awaitEnd(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock hold(lock_);
  return idle_.wait_until(hold, deadline, [&] { return !running_; });
}

// A job that failed waits until a job newer than its failure arrives, so a
// store that is down is not asked again and again; the jobs behind it still
// get their turn.
bool ReadInfoSync::isRunnable(const Job& job) const { return job.attempts == 0 || job.failedBefore <= jobCount_; }

bool ReadInfoSync::hasRunnableJob() const {
  return std::any_of(queue_.begin(), queue_.end(), [&](const Job& job) { return isRunnable(job); });
}

void ReadInfoSync::threadProc() {
  std::unique_lock hold(lock_);
  while (!exiting_) {
    auto next = std::find_if(queue_.begin(), queue_.end(), [&](const Job& job) { return isRunnable(job); });
    if (next == queue_.end()) {
      idle_.notify_all();
      if (queue_.empty() || finishing_) break;
      wake_.wait(hold);
      continue;
    }
    const Job job = *next;
    jobRunning_ = true;
    hold.unlock();
    bool done = false;
    // Stopped while another object's transfer ran: the job's rows wait in
    // the library for the next start.
    if (transferGate().enter(stopRequested_)) {
      done = runJob(job);
      transferGate().leave();
    }
    hold.lock();
    jobRunning_ = false;
    auto same =
        std::find_if(queue_.begin(), queue_.end(), [&](const Job& queued) { return queued.serial == job.serial; });
    if (same == queue_.end()) continue;  // dropped by stop()
    if (done || finishing_ || same->attempts + 1 >= kMostAttempts) {
      queue_.erase(same);
    } else {
      ++same->attempts;
      same->failedBefore = jobCount_ + 1;
    }
  }
  running_ = false;
  idle_.notify_all();
}

bool ReadInfoSync::awaitIdle() {
  std::unique_lock hold(lock_);
  idle_.wait(hold, [&] { return exiting_ || waitsEnded_ || (!jobRunning_ && !hasRunnableJob()); });
  if (exiting_ || waitsEnded_) return false;
  return std::any_of(synchronised_.begin(), synchronised_.end(),
                     [](const auto& seen) { return mergeCounts().of(seen.first) > seen.second; });
}

bool ReadInfoSync::runJob(const Job& job) {
  // The notes file another program holds is waited for a moment per
  // statement, not the busy time-out: each statement holds the notes
  // file's lock, which the reader's window takes for every read of its
  // notes.  A job that finds the file held fails, and its rows wait in the
  // library for the next synchronisation.
  const BusyWait moment(kLibraryWaitMs);
  if (job.noteId == 0) return syncBook(job.file, job.memberNum);
  auto row = library_->selectReadInfo(job.noteId);
  return !row || pushNote(*row, job.memberNum);
}

bool ReadInfoSync::pushNote(const ReadInfoDTO& row, std::u16string_view memberNum) {
  if (row.getDeletedYn() == u"Y") {
    if (storeHasNote(row) && !deleteNote(row, memberNum)) return false;
    library_->deleteReadInfo(row.getId());
    return true;
  }
  if (row.getUploadedYn() == u"Y") return true;
  if (row.getInfoType() == ReadInfoDTO::kPosition) {
    // A file an older program gave a second place row: only the book's
    // place (the newer) goes to the store.
    const auto own = library_->findPositionByBookFile(row.getBookNum(), row.getSplitNum(), row.getFileType());
    if (!own) return false;
    if (*own && (*own)->getId() != row.getId()) return true;
    const auto place = askStorePlace(store_, {row.getBookNum(), row.getSplitNum(), row.getFileType()}, memberNum);
    if (!place) return false;
    storeAnswered_ = true;
    // The store's place stands (read on another device later, or offered
    // and not answered yet): the reader offers it, and this place waits
    // until it is read on here or the person answers.
    if (*place && storePlaceStands(&row, **place, int64_t(std::time(nullptr)), Tie::Send)) return true;
  }
  return uploadNote(row, memberNum);
}

bool ReadInfoSync::uploadNote(const ReadInfoDTO& row, std::u16string_view memberNum) {
  const StoreVerdict verdict = readUploadReply(store_.get(kNoteUploadPath, buildNoteQuery(row, memberNum)));
  if (!verdict.succeeded) return false;
  storeAnswered_ = true;
  library_->markReadInfoUploaded(row, verdict.number);
  // Removed while the request ran (it was not the store's yet, so nothing
  // asked the store to forget it): the store's copy must go too, or the
  // next merge would bring the note back.
  if (!library_->selectReadInfo(row.getId())) deleteNote(row, memberNum);
  return true;
}

bool ReadInfoSync::deleteNote(const ReadInfoDTO& row, std::u16string_view memberNum) {
  return readDeleteReply(store_.get(kNoteDeletePath, buildNoteQuery(row, memberNum))).succeeded;
}

bool ReadInfoSync::syncBook(const BookFile& file, std::u16string_view memberNum) {
  // Local changes first, so the store's list already holds them.  Only
  // those rows are read: a book may hold many thousands the store has.
  if (auto rows = library_->selectUnsentReadInfoByBookFile(file.bookNum, file.splitNum, file.fileType)) {
    for (const auto& row : *rows) {
      if (!pushNote(*row, memberNum)) return false;
    }
  }
  // A released object's worker only sends: the store's notes would be
  // merged for a book nobody reads here any more, and after the merges a
  // later open of it counts from.
  if (isFinishing()) return true;
  const XmlNode root = store_.get(kNoteListPath, buildListQuery(file, memberNum, false));
  if (root.isEmpty()) return false;
  storeAnswered_ = true;
  if (isFinishing()) return true;
  DTOList<ReadInfoDTO> fetched;
  int32_t position = 0;
  for (XmlNode row = root.findChild(u"row", &position); !row.isEmpty(); row = root.findChild(u"row", &position)) {
    if (auto note = parseNoteRow(row, file)) fetched.push_back(note);
  }
  if (!fetched.empty()) mergeServerList(file, fetched);
  return true;
}

void ReadInfoSync::mergeServerList(const BookFile& file, const DTOList<ReadInfoDTO>& fetched) {
  const auto purged = library_->purgeRemovedUploads(file.bookNum, file.splitNum, file.fileType, &fetched, false);
  std::unordered_map<int32_t, FW::RefPtr<ReadInfoDTO>> local;
  if (auto rows = library_->selectAllReadInfoByBookFile(file.bookNum, file.splitNum, file.fileType)) {
    for (const auto& row : *rows) {
      if (row->getUploadId() != 0) local.try_emplace(row->getUploadId(), row);
    }
  }
  DTOList<ReadInfoDTO> inserts;
  DTOList<ReadInfoDTO> updates;
  for (const auto& note : fetched) {
    // Positions are compared by the reader, never merged; a note without
    // the store's number could never be matched again and would come back
    // as a copy at every merge.
    if (note->getInfoType() == ReadInfoDTO::kPosition || note->getUploadId() == 0) continue;
    note->setDeletedYn(u"N");
    note->setUploadedYn(u"Y");
    auto found = local.find(note->getUploadId());
    if (found == local.end()) {
      inserts.push_back(note);
      local.try_emplace(note->getUploadId(), note);
      continue;
    }
    const ReadInfoDTO& row = *found->second;
    // A row deleted or changed here waits to tell the store: the local
    // state is the newer one and must not be overwritten or brought back.
    if (isPending(row)) continue;
    if (row.getInfoType() == note->getInfoType() && row.getMarkTime() == note->getMarkTime()) continue;
    note->setId(row.getId());
    note->setDownloadId(row.getDownloadId());
    updates.push_back(note);
  }
  if (!inserts.empty()) library_->insertReadInfoList(inserts);
  if (!updates.empty()) library_->updateReadInfoList(updates);
  // What their orders found under the order file's name is told, the locks let go.
  library_files::tellSetAsideOrderFiles();
  if (!inserts.empty() || !updates.empty() || (purged && !purged->empty())) mergeCounts().add(file);
}

FW::RefPtr<ReadInfoDTO> ReadInfoSync::fetchServerPosition(const BookFile& file, std::u16string_view memberNum) {
  StoreExchange exchange;
  {
    std::lock_guard hold(positionLock_);
    if (positionsCancelled_) return {};
    positionFetches_.push_back(&exchange);
  }
  const auto place = askStorePlace(exchange, file, memberNum);
  {
    std::lock_guard hold(positionLock_);
    std::erase(positionFetches_, &exchange);
  }
  return place ? *place : FW::RefPtr<ReadInfoDTO>();
}

void ReadInfoSync::cancelServerPositions() {
  {
    std::lock_guard hold(positionLock_);
    positionsCancelled_ = true;
    for (StoreExchange* fetch : positionFetches_) fetch->cancel();
  }
  {
    std::lock_guard hold(lock_);
    waitsEnded_ = true;
  }
  idle_.notify_all();
}

}  // namespace lumeno::shelvane
