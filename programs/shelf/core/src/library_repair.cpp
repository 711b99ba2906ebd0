// A repair of the library off the window's thread; see library_repair.h.
#include "shelfapp/library_repair.h"

#include "db/write_waiting_out_holds.h"

namespace lumeno::shelfapp {

// Runs a repair handed in by the caller on a worker and posts its count or the cause of its
// failure. A result posted after destruction finds alive_ false and is dropped.
LibraryRepair::LibraryRepair(Poster poster, Done done)
    : poster_(std::move(poster)),
      done_(std::move(done)),
      worker_([this](Repair& repair, std::stop_token stop) { run(repair, stop); }) {}

LibraryRepair::~LibraryRepair() {
  *alive_ = false;
  worker_.stop();
}

void LibraryRepair::start(Repair repair) {
  worker_.add({std::move(repair)}, [](const Repair&, const Repair&) { return true; });
}

void LibraryRepair::run(const Repair& repair, std::stop_token stop) {
  const auto stopped = [&] { return stop.stop_requested(); };
  std::optional<int32_t> repaired;
  // This may be tried several times while the library is held, so a repair must bear being run
  // again; nullopt means the try failed.
  const auto attempt = [&] {
    repaired = repair();
    return repaired.has_value();
  };
  // Nobody waits for it.
  const bool done = writeWaitingOutEveryHold(attempt, stopped);
  if (stopped()) return;
  const SQLiteFailure cause = done ? SQLiteFailure::None : lastSQLiteFailure();
  // A repair that succeeded with nothing to mend is not reported.
  if (done && *repaired == 0) return;
  poster_([this, alive = alive_, count = repaired.value_or(0), cause] {
    if (*alive && done_) done_(count, cause);
  });
}

}  // namespace lumeno::shelfapp
