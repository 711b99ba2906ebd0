// `BooksOnNoShelfMend`: puts the library's books that stand on no shelf
// (shelf 0, written by a merge, an import or a move while another program
// held the shelves, or a shelf that is gone) on the default shelf, so no
// book the person owns is found by search alone.  The library view asks
// for it at every read of the shelves, the start's first among them.
//
// It runs on a worker, so the window never waits for another program's
// hold: when no book is off the shelves it is one read; a move that meets
// a hold waits on the worker, in the short tries every writer makes, until
// the file frees, however long that takes.  Its outcome comes back to the
// window's thread through the poster: how many books were moved, or what
// stopped it (never a hold).  The destructor ends a wait under way and
// joins the worker, and never waits for another program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "db/shelvane.h"
#include "db/sqlite.h"
#include "shelf/worker_queue.h"

namespace lumeno::shelfapp {

class BooksOnNoShelfMend {
 public:
  // Runs a task on the window's thread.
  using Poster = std::function<void(std::function<void()>)>;
  // On the window's thread, after a mend that moved books (`moved` > 0) or
  // failed (`cause`, `moved` 0).  Not called when no book was off a shelf.
  using Done = std::function<void(int32_t moved, SQLiteFailure cause)>;

  BooksOnNoShelfMend(FW::RefPtr<Shelvane> library, Poster poster, Done done);
  ~BooksOnNoShelfMend();
  BooksOnNoShelfMend(const BooksOnNoShelfMend&) = delete;
  BooksOnNoShelfMend& operator=(const BooksOnNoShelfMend&) = delete;

  // On the window's thread: mends onto shelf `defaultShelfId` (nothing for
  // 0, an unknown default shelf), unless a mend is waiting to run already.
  void start(int32_t defaultShelfId);

 private:
  void run(int32_t defaultShelfId, std::stop_token stop);

  FW::RefPtr<Shelvane> library_;
  Poster poster_;
  Done done_;
  // Whether this object still lives, for an answer posted as it went.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  shelf::WorkerQueue<int32_t> worker_;
};

}  // namespace lumeno::shelfapp
