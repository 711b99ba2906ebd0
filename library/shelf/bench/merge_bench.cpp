// The library merge of a 10,000-item store list: into an empty library and
// into a library that already holds every item (the merge then only looks
// up), against inserting the same download and book rows with plain sqlite3
// statements in one transaction.  Reports items per second; the ratio of
// the merge's time to the plain inserts' is the figure to watch.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "platform/text.h"
#include "shelf/book_shelf.h"
#include "testing/scratch.h"

namespace {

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

void mergeAll(shelf::BookShelf& merge, const DTOList<OrderDTO>& rows) {
  for (const auto& row : rows) benchmark::DoNotOptimize(merge.addBook({}, *row, 1));
}

void BM_MergeIntoEmptyLibrary(benchmark::State& state) {
  const auto rows = storeList();
  for (auto _ : state) {
    state.PauseTiming();
    lumeno::testing::TemporaryHome home;
    auto library = Shelvane::create();
    shelf::BookShelf merge(library);
    state.ResumeTiming();
    mergeAll(merge, rows);
  }
  state.counters["items/s"] = benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MergeIntoFullLibrary(benchmark::State& state) {
  const auto rows = storeList();
  lumeno::testing::TemporaryHome home;
  auto library = Shelvane::create();
  shelf::BookShelf merge(library);
  mergeAll(merge, rows);
  for (auto _ : state) mergeAll(merge, rows);
  state.counters["items/s"] = benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
}

// The same rows (a download row and a book row per item) inserted with
// prepared statements in one transaction, into the library's own schema.
void BM_PlainSqliteInsert(benchmark::State& state) {
  const auto rows = storeList();
  for (auto _ : state) {
    state.PauseTiming();
    lumeno::testing::TemporaryHome home;
    { auto library = Shelvane::create(); }
    const std::string path = lumeno::utf16ToUtf8(library_files::libraryFile(library_files::kDownloadFile));
    state.ResumeTiming();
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
      sqlite3_bind_text16(download, 2, row->getUserNum().data(), int(row->getUserNum().size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_text16(download, 3, row->getBookNum().data(), int(row->getBookNum().size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_text16(download, 4, row->getSplitNum().data(), int(row->getSplitNum().size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_text16(download, 5, row->getFileType().data(), int(row->getFileType().size() * 2), SQLITE_TRANSIENT);
      sqlite3_step(download);
      sqlite3_reset(download);
      sqlite3_bind_int64(book, 1, sqlite3_last_insert_rowid(db));
      sqlite3_bind_text16(book, 2, row->getTitle().data(), int(row->getTitle().size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_text16(book, 3, row->getAuthor().data(), int(row->getAuthor().size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_text16(book, 4, row->getPublisher().data(), int(row->getPublisher().size() * 2), SQLITE_TRANSIENT);
      sqlite3_step(book);
      sqlite3_reset(book);
    }
    sqlite3_finalize(download);
    sqlite3_finalize(book);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  state.counters["items/s"] = benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_PlainSqliteInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeIntoEmptyLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MergeIntoFullLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);
