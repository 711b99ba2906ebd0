// A hundred reads of the shelf's book list (a page of 20 of 500 books, a
// connection opened for each read, as another program's library module
// reads it), in a program of their own:
//   HundredListReads/0  nothing else runs
//   HundredListReads/1  while the shelf's finished-download writer (a
//                       program of its own) waits out another program's
//                       write hold on download.db (a real sqlite3 process),
//                       trying again each time its wait ends
// reads_ms is the hundred reads' time (the median of the runs); the anchor,
// sqlite3_ms, is SQLite itself making the same hundred reads, a connection
// opened for each, without a writer.  A writer waiting out a hold should
// cost the reads nothing: /1's reads_ms near /0's.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "db/sort_order.h"
#include "db/sqlite.h"
#include "db/write_waiting_out_holds.h"
#include "db_testing/shelf_rows.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/child_process.h"
#include "testing/held_sqlite_file.h"
#include "testing/median.h"
#include "testing/scratch.h"

namespace {

using lumeno::testing::HeldSqliteFile;

constexpr int kBooks = 500;
constexpr int kReads = 100;
constexpr int kPage = 20;
constexpr int32_t kShelf = 1;

// The library, made by a program of its own: a lock file this program
// opened would be shared with the programs it starts, and their locks
// between programs would be one.
bool makeLibrary() {
  return lumeno::testing::exitStatus(lumeno::testing::inChild([] {
           auto library = Shelvane::create();
           return dbtest::fillShelf(*library, kBooks, kShelf) ? 0 : 1;
         })) == 0;
}

int hundredListReads() {
  auto library = Shelvane::create();
  for (int i = 0; i < kReads; ++i) {
    const auto books = library->selectBookList(kShelf, DownloadDAO::kAllBooks, true,
                                               sortOptionTable()[kDefaultSortIndex], sortDirectionTable()[0], 0, kPage);
    if (!books || books->size() != kPage) return 1;
  }
  return 0;
}

int hundredSqliteReads(const std::string& file) {
  for (int i = 0; i < kReads; ++i) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "select * from book b, download d where b.download_id = d.id and b.bookshelf_id = ? "
                       "order by b.title limit ?",
                       -1, &statement, nullptr);
    sqlite3_bind_int(statement, 1, kShelf);
    sqlite3_bind_int(statement, 2, kPage);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) ++rows;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (rows != kPage) return 1;
  }
  return 0;
}

// The shelf's finished-download write of the first book, tried again each
// time its wait ends, until it is written; a byte goes to `waiting` at its
// first wait.
int writeWaitingOutTheHold(int waiting) {
  auto library = Shelvane::create();
  bool told = false;
  const auto tellsItsWait = [&] {
    if (!told) told = write(waiting, "w", 1) == 1;
    return false;
  };
  const auto record = [&] { return library->recordDownloadedFile(1, u"/books/20000000001.bpub", 5000); };
  while (!writeWaitingOutHolds(record, tellsItsWait))
    if (lastSQLiteFailure() != SQLiteFailure::Busy) return 1;
  return 0;
}

void BM_HundredListReads(benchmark::State& state) {
  const bool writerWaits = state.range(0) != 0;
  lumeno::testing::TemporaryHome home;
  if (!makeLibrary()) {
    state.SkipWithError("the library could not be made");
    return;
  }
  const std::string file = lumeno::utf16ToUtf8(library_files::libraryFile(library_files::kDownloadFile));
  std::vector<double> readsMs, sqliteMs;
  for (auto _ : state) {
    const auto anchor = lumeno::testing::runMeasuredChild([&] { return hundredSqliteReads(file); });
    std::optional<HeldSqliteFile> holder;
    pid_t writer = -1;
    if (writerWaits) {
      holder.emplace(file, HeldSqliteFile::Hold::Immediate);
      int waiting[2];
      if (!holder->held() || pipe(waiting) != 0) {
        state.SkipWithError("the file could not be held (is sqlite3 installed?)");
        return;
      }
      writer = lumeno::testing::inChild([&] {
        close(waiting[0]);
        return writeWaitingOutTheHold(waiting[1]);
      });
      close(waiting[1]);
      char mark = 0;
      const bool waited = read(waiting[0], &mark, 1) == 1;
      close(waiting[0]);
      if (!waited) {
        state.SkipWithError("the writer never waited");
        return;
      }
    }
    const auto reads = lumeno::testing::runMeasuredChild(hundredListReads);
    if (writerWaits) {
      holder.reset();
      if (lumeno::testing::exitStatus(writer) != 0) {
        state.SkipWithError("the writer failed");
        return;
      }
    }
    if (reads.seconds < 0 || anchor.seconds < 0) {
      state.SkipWithError("a read failed");
      return;
    }
    state.SetIterationTime(reads.seconds);
    readsMs.push_back(reads.seconds * 1000);
    sqliteMs.push_back(anchor.seconds * 1000);
  }
  state.counters["reads_ms"] = lumeno::testing::median(readsMs);
  state.counters["sqlite3_ms"] = lumeno::testing::median(sqliteMs);
}
BENCHMARK(BM_HundredListReads)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
