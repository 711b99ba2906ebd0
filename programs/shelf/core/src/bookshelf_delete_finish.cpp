// The shelves' deletes a kill cut finished off the window's thread; see
// bookshelf_delete_finish.h.
#include "shelfapp/bookshelf_delete_finish.h"

#include <optional>

#include "db/write_waiting_out_holds.h"

namespace lumeno::shelfapp {

// Finishes interrupted shelf deletes on a worker and posts how many were finished, or why it
// failed. start() queues an empty job, run() does the write, and done_ is called from the posted
// call only.
BookshelfDeleteFinish::BookshelfDeleteFinish(FW::RefPtr<Shelvane> library, Poster poster, Done done)
    : library_(std::move(library)),
      poster_(std::move(poster)),
      done_(std::move(done)),
      worker_([this](Job&, std::stop_token stop) { run(stop); }) {}

BookshelfDeleteFinish::~BookshelfDeleteFinish() {
  *alive_ = false;
  worker_.stop();
}

void BookshelfDeleteFinish::start() {
  // A job carries no data, so any two count as the same.
  worker_.add({Job{}}, [](const Job&, const Job&) { return true; });
}

void BookshelfDeleteFinish::run(std::stop_token stop) {
  const auto stopped = [&] { return stop.stop_requested(); };
  std::optional<int32_t> finished;
  const auto finish = [&] {
    finished = library_->finishInterruptedBookshelfDeletes();
    return finished.has_value();
  };
  // Nobody waits for it.
  const bool done = writeWaitingOutEveryHold(finish, stopped);
  if (stopped()) return;
  const SQLiteFailure cause = done ? SQLiteFailure::None : lastSQLiteFailure();
  if (done && *finished == 0) return;
  // This may run after the object is gone, so it tests its own copy of alive_ before it touches
  // done_.
  poster_([this, alive = alive_, count = finished.value_or(0), cause] {
    if (*alive && done_) done_(count, cause);
  });
}

}  // namespace lumeno::shelfapp
