// The library merge of a 10,000-item store list: into an empty library and
// into a library that already holds every item (the merge then only looks
// up), against inserting the same download and book rows with plain sqlite3
// statements in one transaction.  Each merge reports its items per second
// beside the plain inserts' ("plain items/s", measured in the same run) and
// the ratio of its time to theirs ("x plain"), the figure to watch; both
// sides count their fastest of three runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "platform/text.h"
#include "shelf/book_shelf.h"
#include "testing/scratch.h"

namespace {

using Clock = std::chrono::steady_clock;

// LUMENO_MERGE_ITEMS changes the list's length (for a quick look).
int itemCount() {
  const char* text = std::getenv("LUMENO_MERGE_ITEMS");
  return text && std::atoi(text) > 0 ? std::atoi(text) : 10000;
}
const int kItems = itemCount();

DTOList<OrderDTO> storeList() {
  DTOList<OrderDTO> rows;
  for (int i = 0; i < kItems; ++i) {
    auto row = OrderDTO::create();
    row->setUserNum(u"1000001");
    row->setBookNum(lumeno::utf8ToUtf16(std::to_string(100000000 + i)));
    row->setSplitNum(u"01");
    row->setFileType(i % 2 ? u"A" : u"0");
    row->setTitle(u"책 제목 " + lumeno::utf8ToUtf16(std::to_string(i)));
    row->setAuthor(u"작가");
    row->setPublisher(u"출판사");
    row->setServiceType(u"buy");
    row->setFileCount(u"1");
    rows.push_back(row);
  }
  return rows;
}

void bindText(sqlite3_stmt* statement, int index, const std::u16string& text) {
  sqlite3_bind_text16(statement, index, text.data(), int(text.size() * 2), SQLITE_TRANSIENT);
}

// The same rows (a download row and a book row per item) inserted with
// prepared statements in one transaction, into the library's own schema in
// the current (temporary) home.
void plainInsert(const DTOList<OrderDTO>& rows) {
  const std::string path = lumeno::utf16ToUtf8(library_files::libraryFile(library_files::kDownloadFile));
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "begin exclusive", nullptr, nullptr, nullptr);
  sqlite3_stmt* download = nullptr;
  sqlite3_stmt* book = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into download(service_type,user_num,book_num,split_num,file_type,adult) "
                     "values(?,?,?,?,?,'N')",
                     -1, &download, nullptr);
  sqlite3_prepare_v2(db,
                     "insert into book(download_id,bookshelf_id,book_type,title,author,publisher,file_count) "
                     "values(?,1,1,?,?,?,1)",
                     -1, &book, nullptr);
  for (const auto& row : rows) {
    sqlite3_bind_int(download, 1, 0x1000001);
    bindText(download, 2, row->getUserNum());
    bindText(download, 3, row->getBookNum());
    bindText(download, 4, row->getSplitNum());
    bindText(download, 5, row->getFileType());
    sqlite3_step(download);
    sqlite3_reset(download);
    sqlite3_bind_int64(book, 1, sqlite3_last_insert_rowid(db));
    bindText(book, 2, row->getTitle());
    bindText(book, 3, row->getAuthor());
    bindText(book, 4, row->getPublisher());
    sqlite3_step(book);
    sqlite3_reset(book);
  }
  sqlite3_finalize(download);
  sqlite3_finalize(book);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The fastest of three runs of the plain inserts into a fresh library, in
// seconds (the best run of each side is compared, which keeps a busy
// machine's pauses out of the ratio).
double plainInsertSeconds(const DTOList<OrderDTO>& rows) {
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    lumeno::testing::TemporaryHome home;
    { auto library = Shelvane::create(); }
    const auto start = Clock::now();
    plainInsert(rows);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (run == 0 || seconds < best) best = seconds;
  }
  return best;
}

// The smaller of `best` (0 before the first run) and the run begun at `start`.
double fastest(double best, Clock::time_point start) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return best == 0 || seconds < best ? seconds : best;
}

void mergeAll(shelf::BookShelf& merge, const DTOList<OrderDTO>& rows) {
  auto fetch = merge.addRows({}, rows, 1);
  if (!fetch) std::abort();  // a merge that kept nothing measures nothing
  benchmark::DoNotOptimize(fetch);
}

// Sets the counters of a merge whose fastest run took `mergeSeconds`.
void reportAgainstPlain(benchmark::State& state, double mergeSeconds, const DTOList<OrderDTO>& rows) {
  const double plain = plainInsertSeconds(rows);
  const double merge = mergeSeconds;
  state.counters["items/s"] = double(kItems) / merge;
  state.counters["plain items/s"] = double(kItems) / plain;
  state.counters["x plain"] = merge / plain;
}

void BM_MergeIntoEmptyLibrary(benchmark::State& state) {
  const auto rows = storeList();
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    lumeno::testing::TemporaryHome home;
    auto library = Shelvane::create();
    shelf::BookShelf merge(library);
    state.ResumeTiming();
    const auto start = Clock::now();
    mergeAll(merge, rows);
    seconds = fastest(seconds, start);
  }
  reportAgainstPlain(state, seconds, rows);
}

void BM_MergeIntoFullLibrary(benchmark::State& state) {
  const auto rows = storeList();
  lumeno::testing::TemporaryHome home;
  auto library = Shelvane::create();
  shelf::BookShelf merge(library);
  mergeAll(merge, rows);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    mergeAll(merge, rows);
    seconds = fastest(seconds, start);
  }
  reportAgainstPlain(state, seconds, rows);
}

void BM_PlainSqliteInsert(benchmark::State& state) {
  const auto rows = storeList();
  for (auto _ : state) {
    state.PauseTiming();
    lumeno::testing::TemporaryHome home;
    { auto library = Shelvane::create(); }
    state.ResumeTiming();
    plainInsert(rows);
  }
  state.counters["items/s"] = benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_PlainSqliteInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeIntoEmptyLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeIntoFullLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
