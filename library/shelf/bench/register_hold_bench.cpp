// Opening a 10,000-book library and reading its download list, alone and
// while another program registers a book file that waits for a third
// program's (sqlite3's) hold of the list, against the same rows read with
// plain sqlite3 in the same run.  The read beside the waiting
// registration is the figure to watch: the registration waits without the
// library's lock between programs, so the read costs what it costs alone.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "db/sort_order.h"
#include "db_testing/shelf_rows.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelf/book_shelf.h"
#include "testing/child_process.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"

namespace {

using lumeno::testing::HeldSqliteFile;

// LUMENO_HOLD_BENCH_BOOKS changes the library's size (for a quick look).
int bookCount() {
  const char* text = std::getenv("LUMENO_HOLD_BENCH_BOOKS");
  return text && std::atoi(text) > 0 ? std::atoi(text) : 10000;
}
const int kBooks = bookCount();

// The library of the benchmark's home, filled once by a program of its own:
// a lock file this program opened would be shared with the registrar it
// starts later.
struct Library {
  lumeno::testing::TemporaryHome home;
  Library() {
    lumeno::testing::exitStatus(lumeno::testing::inChild([] {
      auto library = Shelvane::create();
      return dbtest::fillShelf(*library, kBooks, 1) ? 0 : 1;
    }));
  }
};
Library& library() {
  static Library made;
  return made;
}

// Another program's look at the list: it opens the library and reads it.
size_t readThroughTheLibrary() {
  auto books = Shelvane::create()->selectBookList(1, DownloadDAO::kAllBooks, true, sortOptionTable()[kDefaultSortIndex],
                                                  sortDirectionTable()[0], 0, kBooks);
  return books ? books->size() : 0;
}

void PlainSqliteRead(benchmark::State& state) {
  library();
  const std::string path = lumeno::utf16ToUtf8(library_files::libraryFile(library_files::kDownloadFile));
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "select book.id, title, book_num, split_num, file_type, file_name from book join download "
                       "on book.download_id = download.id order by title",
                       -1, &statement, nullptr);
    size_t rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) ++rows;
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(rows);
  }
  sqlite3_close(db);
}
BENCHMARK(PlainSqliteRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// The registrar tells through the pipe when its wait for the hold began.
// This program opens the library only once it runs, so their lock files
// are not one.
void LibraryReadWhileARegistrationWaits(benchmark::State& state) {
  library();
  std::optional<HeldSqliteFile> holder(std::in_place,
                                       lumeno::toNativePath(library_files::libraryFile(library_files::kDownloadFile)),
                                       HeldSqliteFile::Hold::Immediate);
  int waiting[2];
  if (!holder->held() || pipe(waiting) != 0) {
    state.SkipWithError("no sqlite3 holder");
    return;
  }
  const pid_t registrar = lumeno::testing::inChild([&] {
    close(waiting[0]);
    bool told = false;
    const BusyWait::EndedWhen tellsItsWait([&] {
      if (!told) told = write(waiting[1], "w", 1) == 1;
      return false;
    });
    auto record = BookDTO::create();
    record->setBookNum(u"300000001");
    record->setSplitNum(u"01");
    record->setFileType(u"A");
    record->setServiceType(1);
    record->setFileName(u"/books/30000000101.bpub");
    return shelf::BookShelf(Shelvane::create()).registerBook(u"1000001", *record, 1) ? 0 : 1;
  });
  close(waiting[1]);
  char mark = 0;
  const bool registrarWaits = read(waiting[0], &mark, 1) == 1;
  close(waiting[0]);
  for (auto _ : state) benchmark::DoNotOptimize(readThroughTheLibrary());
  holder.reset();
  // 1 each when the registration waited for the hold and was made once it
  // ended.
  state.counters["waited"] = registrarWaits ? 1 : 0;
  state.counters["registered"] = lumeno::testing::exitStatus(registrar) == 0 ? 1 : 0;
}
BENCHMARK(LibraryReadWhileARegistrationWaits)->Unit(benchmark::kMillisecond)->Iterations(5);

void LibraryRead(benchmark::State& state) {
  library();
  for (auto _ : state) benchmark::DoNotOptimize(readThroughTheLibrary());
}
BENCHMARK(LibraryRead)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
