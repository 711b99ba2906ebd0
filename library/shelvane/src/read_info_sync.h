// `ReadInfoSync`: the worker of one module object that brings the store's
// copy of the reader's notes up to date, off the reader's threads.
//
// A job names either one note (by row id: upload it, or delete it at the
// store when it is marked deleted) or a whole book file (push its waiting
// rows, then fetch the store's notes and merge them).  A note job reads
// its row again when it runs, so it sends what the row holds then, and a
// row already uploaded is not sent twice.  Rows keep their state towards
// the store in the library (uploaded_yn "N", deleted_yn "Y"), so a job
// that is given up is not lost: the next synchronisation of the book file
// pushes the row.  A waiting reading place is not sent while the store's
// place stands over it (store_place_mark.h): the reader offers that one,
// and it must not be overwritten before the person answered.
//
// One thread per worker, started by the first job and ended when the queue
// is empty; the queue and the thread's state are private to the object,
// so two module objects never wake or stop each other.  A job that fails
// waits for the next wake-up (a new job), while the jobs behind it still
// run; after kMostAttempts failures it is dropped.  stop() cancels the
// request running and joins the thread without waiting for the store.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/shelvane.h"
#include "note_requests.h"

namespace lumeno::shelvane {

// Makes the process-wide objects every worker uses, so an owner of workers
// made after this call outlives none of them.
void touchWorkerStatics();

class ReadInfoSync {
 public:
  static constexpr int kMostAttempts = 3;

  explicit ReadInfoSync(FW::RefPtr<Shelvane> library) : library_(std::move(library)) {}
  ~ReadInfoSync() { stop(); }
  ReadInfoSync(const ReadInfoSync&) = delete;
  ReadInfoSync& operator=(const ReadInfoSync&) = delete;

  // Queues bringing the store up to date with the row of `noteId`.
  void addNoteJob(int32_t noteId, std::u16string memberNum);
  // Queues a full synchronisation of the book file.
  void addSyncJob(BookFile file, std::u16string memberNum);
  // Cancels the running request, drops the queue and joins the thread; no
  // job runs afterwards.
  void stop();
  // For a worker whose object is gone: runs the note jobs queued to their
  // end and then ends, without waiting for new jobs.  A synchronisation of
  // a whole book file not started yet is dropped, one under way only sends
  // (the store's notes are not merged), and a job that fails is not tried
  // again (their rows wait in the library for the next synchronisation);
  // no job is added afterwards.  Returns at once.
  void finish();
  // Waits until the worker's thread ended or `deadline` passed; true when
  // it ended (or never ran).
  bool awaitEnd(std::chrono::steady_clock::time_point deadline);
  // Whether the store answered one of the worker's requests: one that has
  // answered none since the worker started is not worth waiting for.
  bool storeAnswered() const { return storeAnswered_; }

  // The store's last reading position of the book file, fetched on the
  // caller's thread; null when the store has none, cannot be asked, or the
  // fetch was cancelled.
  FW::RefPtr<ReadInfoDTO> fetchServerPosition(const BookFile& file, std::u16string_view memberNum);
  // Any thread: ends the fetches of positions under way, and fails the later
  // ones; ends the waits of awaitIdle likewise.
  void cancelServerPositions();

  // Waits until no job can run now (the queue ran empty, or what is left
  // waits for a retry), the worker stopped or the waits were ended; true
  // when, since the first synchronisation of a book file was queued here, a
  // merge of the store's notes of that file (by this worker or another of
  // the process) changed the library's notes, and the wait was not ended.
  // For a caller's own thread: it waits on the store.
  bool awaitIdle();

 private:
  struct Job {
    int32_t noteId = 0;  // 0 for a synchronisation of `file`
    BookFile file;
    std::u16string memberNum;
    uint64_t serial = 0;        // the job's number in the order jobs were added
    int attempts = 0;           // failed runs so far
    uint64_t failedBefore = 0;  // retried once a job numbered this or more arrived
  };

  void addJob(Job job);
  // Whether a queued job may run now, and whether any may; under lock_.
  bool isRunnable(const Job& job) const;
  bool hasRunnableJob() const;
  void threadProc();
  bool runJob(const Job& job);
  // Brings the store up to date with one row; true when nothing is left to send.
  bool pushNote(const ReadInfoDTO& row, std::u16string_view memberNum);
  bool uploadNote(const ReadInfoDTO& row, std::u16string_view memberNum);
  bool deleteNote(const ReadInfoDTO& row, std::u16string_view memberNum);
  bool isFinishing();
  bool syncBook(const BookFile& file, std::u16string_view memberNum);
  void mergeServerList(const BookFile& file, const DTOList<ReadInfoDTO>& fetched);

  FW::RefPtr<Shelvane> library_;
  StoreExchange store_;  // the worker's requests, cancelled by stop()
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> storeAnswered_{false};  // see storeAnswered()  // set by stop(); read while waiting for another object's transfer

  std::mutex positionLock_;  // guards the two below
  bool positionsCancelled_ = false;
  std::vector<StoreExchange*> positionFetches_;  // under way, on the callers' threads

  std::mutex lock_;  // guards everything below
  std::condition_variable wake_;
  std::condition_variable idle_;  // a job ended, or the worker waits or ends
  bool jobRunning_ = false;
  bool waitsEnded_ = false;  // set by cancelServerPositions
  // The book files whose synchronisation was queued, with the count of
  // merges that changed their notes then.
  std::vector<std::pair<BookFile, uint64_t>> synchronised_;
  std::deque<Job> queue_;
  uint64_t jobCount_ = 0;  // jobs added so far
  bool running_ = false;
  bool exiting_ = false;
  bool finishing_ = false;  // set by finish()
  std::thread thread_;
};

}  // namespace lumeno::shelvane
