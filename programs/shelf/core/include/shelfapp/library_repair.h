// `LibraryRepair`: a repair of the library made off the window's thread at
// every read of the shelves, the start's first among them: books that
// stand on no shelf put on the default shelf
// (Shelvane::putBooksOnNoShelfOn), and the shelves' deletes a kill cut
// finished (Shelvane::finishInterruptedBookshelfDeletes), so no book the
// person owns is found by search alone and the next start finishes what
// the person asked.
//
// It runs on a worker, so the window never waits for another program's
// hold: with nothing to repair it is a read or a look at the library
// folder; a repair that meets a hold waits on the worker, in the short
// tries every writer makes, until the file frees, however long that takes
// (a program that ends first leaves the repair to its next start).  Its
// outcome comes back to the window's thread through the poster: how many
// things were repaired, or what stopped it (never a hold).  The destructor
// ends a wait under way and joins the worker, and never waits for another
// program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "db/sqlite.h"
#include "shelf/worker_queue.h"

namespace lumeno::shelfapp {

class LibraryRepair {
 public:
  // Runs a task on the window's thread.
  using Poster = std::function<void(std::function<void()>)>;
  // On the worker: how many things it repaired, or nothing when a library
  // file could not be read or written (lastSQLiteFailure says why).
  using Repair = std::function<std::optional<int32_t>()>;
  // On the window's thread, after a repair that changed the library
  // (`repaired` > 0: the shelves or their books may have changed) or failed
  // (`cause`, `repaired` 0).  Not called when nothing needed repair.
  using Done = std::function<void(int32_t repaired, SQLiteFailure cause)>;

  LibraryRepair(Poster poster, Done done);
  ~LibraryRepair();
  LibraryRepair(const LibraryRepair&) = delete;
  LibraryRepair& operator=(const LibraryRepair&) = delete;

  // On the window's thread: makes `repair`, unless a repair is waiting to
  // run already (it looks at the library as it will be when it runs).
  void start(Repair repair);

 private:
  void run(const Repair& repair, std::stop_token stop);

  Poster poster_;
  Done done_;
  // Whether this object still lives, for an answer posted as it went.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  shelf::WorkerQueue<Repair> worker_;
};

}  // namespace lumeno::shelfapp
