// `BookshelfDeleteFinish`: finishes the shelves' deletes that a kill cut
// (Shelvane::finishInterruptedBookshelfDeletes): the shelf whose books'
// rows went goes too, and the files the delete named that no row lists.
// The library view asks for it at every read of the shelves, the start's
// first among them, so the next start finishes what the person asked.
//
// It runs on a worker, so the window never waits for another program's
// hold: with no delete left it is a look at the library folder; a finish
// that meets a hold waits on the worker, in the short tries every writer
// makes, until the file frees, however long that takes (a program that
// ends first leaves the delete to its next start).  Its outcome comes back
// to the window's thread through the poster: how many deletes were
// finished, or what stopped it (never a hold).  The destructor ends a wait
// under way and joins the worker, and never waits for another program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "db/shelvane.h"
#include "db/sqlite.h"
#include "shelf/worker_queue.h"

namespace lumeno::shelfapp {

class BookshelfDeleteFinish {
 public:
  // Runs a task on the window's thread.
  using Poster = std::function<void(std::function<void()>)>;
  // On the window's thread, after deletes were finished (`finished` > 0:
  // the shelves may have changed) or the finishing failed (`cause`,
  // `finished` 0).  Not called when no delete was left.
  using Done = std::function<void(int32_t finished, SQLiteFailure cause)>;

  BookshelfDeleteFinish(FW::RefPtr<Shelvane> library, Poster poster, Done done);
  ~BookshelfDeleteFinish();
  BookshelfDeleteFinish(const BookshelfDeleteFinish&) = delete;
  BookshelfDeleteFinish& operator=(const BookshelfDeleteFinish&) = delete;

  // On the window's thread: finishes what is left, unless a finish is
  // waiting to run already.
  void start();

 private:
  void run(std::stop_token stop);

  FW::RefPtr<Shelvane> library_;
  Poster poster_;
  Done done_;
  // Whether this object still lives, for an answer posted as it went.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // A job carries nothing: one is as good as another.
  struct Job {};
  shelf::WorkerQueue<Job> worker_;
};

}  // namespace lumeno::shelfapp
