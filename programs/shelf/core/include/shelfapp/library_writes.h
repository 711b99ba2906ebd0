// `LibraryWrites`: the library view's changes of the library (deleting
// books, moving them to a shelf, adding, renaming and deleting shelves),
// made one at a time on a worker, so the window never waits for another
// program's hold on a library file.  A change waits for such a hold as
// every writer of the library does (writeWaitingOutHolds: the busy
// time-out, in short tries); its outcome comes back to the window's thread
// through the poster.  The destructor stops and joins the worker after its
// try under way, so a closing window never waits for the hold: the change
// then ends not made, as a failed one does.  What a change leaves to do
// once its row is written or not (a downloaded file no row would list)
// is done on the worker whether or not the window still waits for the
// answer, also for a change the destructor dropped before it ran.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "shelf/worker_queue.h"

namespace lumeno::shelfapp {

class LibraryWrites {
 public:
  // Runs a task on the window's thread.
  using Poster = std::function<void(std::function<void()>)>;
  // A change of the library: true when it was made.  It must change
  // nothing when it fails (one transaction), since it may be tried again.
  using Change = std::function<bool()>;
  // On the window's thread: whether the change was made and, when not,
  // what stopped it.
  using Done = std::function<void(bool made, SQLiteFailure cause)>;
  // Once the change's tries ended, before `done`: whether it was made.
  // Not on the window's thread (or on it, for a change dropped unrun).
  using Settle = std::function<void(bool made)>;

  explicit LibraryWrites(Poster poster);
  ~LibraryWrites();
  LibraryWrites(const LibraryWrites&) = delete;
  LibraryWrites& operator=(const LibraryWrites&) = delete;

  // On the window's thread.
  void start(Change change, Done done, Settle settle = {});
  // Whether a change started is not answered yet.
  bool running() const { return running_ > 0; }

 private:
  // Settles as not made unless told otherwise, so a job dropped unrun
  // settles too.
  class Settling {
   public:
    explicit Settling(Settle settle) : settle_(std::move(settle)) {}
    ~Settling() { settle(false); }
    Settling(const Settling&) = delete;
    Settling& operator=(const Settling&) = delete;
    void settle(bool made);

   private:
    Settle settle_;
  };
  struct Job {
    Change change;
    Done done;
    std::unique_ptr<Settling> settling;
  };
  void make(Job& job, std::stop_token stop);

  Poster poster_;
  // Window's thread only.
  int running_ = 0;
  // Whether this object still lives, for an answer posted as it went.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  shelf::WorkerQueue<Job> worker_;
};

// What the person is told of a change of the library that was not made:
// `failed` (what was not done, "책을 삭제하지 못하였습니다."), the cause's
// advice on the next line, then the items not done, when named.
std::u16string LibraryWriteFailureText(std::u16string_view failed, SQLiteFailure cause,
                                       std::u16string_view itemsNotDone = {});
// What the person is told of the library's lists that could not be read,
// with the cause's advice.
std::u16string LibraryReadFailureText(SQLiteFailure cause);
// The books a message names: "TITLE, TITLE, TITLE 외 N권".
std::u16string NamedTitles(const std::vector<std::u16string>& titles);

}  // namespace lumeno::shelfapp
