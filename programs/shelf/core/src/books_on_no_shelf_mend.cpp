// Books on no shelf put on the default shelf off the window's thread; see
// books_on_no_shelf_mend.h.
#include "shelfapp/books_on_no_shelf_mend.h"

#include <optional>

#include "db/write_waiting_out_holds.h"

namespace lumeno::shelfapp {

// Puts books that are on no shelf onto the default one from a worker, then posts the count or the
// failure. start() queues the shelf id, run() writes, and the destructor clears alive_ before
// stopping the worker, so a result posted late is dropped.
BooksOnNoShelfMend::BooksOnNoShelfMend(FW::RefPtr<Shelvane> library, Poster poster, Done done)
    : library_(std::move(library)),
      poster_(std::move(poster)),
      done_(std::move(done)),
      worker_([this](int32_t& shelfId, std::stop_token stop) { run(shelfId, stop); }) {}

BooksOnNoShelfMend::~BooksOnNoShelfMend() {
  *alive_ = false;
  worker_.stop();
}

void BooksOnNoShelfMend::start(int32_t defaultShelfId) {
  // Id 0 names no shelf to move books to, so nothing is queued.
  if (defaultShelfId == 0) return;
  worker_.add({defaultShelfId}, [](int32_t waiting, int32_t asked) { return waiting == asked; });
}

void BooksOnNoShelfMend::run(int32_t defaultShelfId, std::stop_token stop) {
  const auto stopped = [&] { return stop.stop_requested(); };
  std::optional<int32_t> moved;
  const auto mend = [&] {
    moved = library_->putBooksOnNoShelfOn(defaultShelfId);
    return moved.has_value();
  };
  // Nobody waits for it.
  const bool mended = writeWaitingOutEveryHold(mend, stopped);
  if (stopped()) return;
  const SQLiteFailure cause = mended ? SQLiteFailure::None : lastSQLiteFailure();
  // A mend that moved nothing stays silent; a failed one is posted with count 0 and its cause.
  if (mended && *moved == 0) return;
  poster_([this, alive = alive_, count = moved.value_or(0), cause] {
    if (*alive && done_) done_(count, cause);
  });
}

}  // namespace lumeno::shelfapp
