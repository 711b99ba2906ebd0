// The wrapper's overhead: 10,000 notes inserted in one list call and read
// back by book file through ReadInfoDAO, next to the same statements run
// through the plain sqlite3 C API (same transaction, same binds, the same
// records built from the rows).  Compare each Wrapper/Plain pair.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "db/readinfo.h"
#include "platform/paths.h"

namespace {

// Times the insert and the select of the same notes by two routes: through the DAO, and through
// plainInsert and plainSelect, which open a connection of their own to the same path. BenchFile
// supplies the database and its schema, makeNotes the records. The insert benchmarks start from a
// new file and new notes in each iteration, with the clock paused; the select benchmarks fill one
// file through the DAO and read it repeatedly.
constexpr int kNotes = 10000;
// The id is left out, so SQLite assigns it. The order of the 17 columns fixes the parameter
// numbers 1 to 17 in plainInsert.
constexpr char16_t kInsert[] =
    u"insert into readinfo (download_id, book_num, split_num, file_type, info_type, mark_time, content, "
    u"mark_position, mark_progress, mark_string, mark_position_end, color, deleted_yn, uploaded_yn, upload_id, "
    u"old_type, memo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?,?, ?, ?, ?, ?,?, ?)";
// With "select *" the columns arrive in table order, and plainSelect reads them by position.
constexpr char16_t kSelect[] =
    u"select * from readinfo where book_num = ? and split_num = ? and file_type = ? and deleted_yn ='N' order by "
    u"info_type, id";

// A fresh readinfo.db (schema made by the DAO) in a folder of its own.
struct BenchFile {
  BenchFile() {
    // The process id keeps concurrent runs apart, but two BenchFile objects alive in one process
    // would share the folder, and the second would delete the first one's database.
    folder = std::filesystem::temp_directory_path() / ("lumeno-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    path = lumeno::fromNativePath(folder / "readinfo.db");
    dao = ReadInfoDAO::create(path);
  }
  ~BenchFile() {
    // Members are destroyed after this body, so the DAO reference is dropped by hand before its
    // folder is removed.
    dao.clear();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  std::u16string path;
  FW::RefPtr<ReadInfoDAO> dao;
};

DTOList<ReadInfoDTO> makeNotes() {
  DTOList<ReadInfoDTO> notes;
  for (int i = 0; i < kNotes; ++i) {
    auto note = ReadInfoDTO::create();
    note->setDownloadId(1);
    // Every note belongs to the same book file, so the select must return all 10,000.
    note->setBookNum(u"123456789");
    note->setSplitNum(u"001");
    note->setFileType(u"A");
    // Cycles through 1, 2 and 3 (note 4 gets 2), so the select's ordering by info_type has to
    // regroup the rows.
    note->setInfoType(1 + i % 3);
    note->setMarkTime(1700000000 + i);
    note->setContent(u"밑줄 친 문장 " + std::u16string(1, char16_t(u'a' + i % 26)));
    note->setMarkPosition(i * 10);
    note->setMarkPositionEnd(i * 10 + 5);
    note->setColor(0xFFCC00);
    notes.push_back(note);
  }
  return notes;
}

// Stores empty text as NULL, which columnText turns back into an empty string. SQLite takes the
// length in bytes, hence two per unit, and SQLITE_TRANSIENT makes it copy the text before
// returning.
void bindText(sqlite3_stmt* statement, int index, const std::u16string& text) {
  if (text.empty()) {
    sqlite3_bind_null(statement, index);
  } else {
    sqlite3_bind_text16(statement, index, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
  }
}

// With zeroIsNull, 0 is stored as NULL; it still reads back as 0, because SQLite's integer column
// calls return 0 for NULL.
void bindNumber(sqlite3_stmt* statement, int index, int64_t value, bool zeroIsNull) {
  if (zeroIsNull && value == 0) {
    sqlite3_bind_null(statement, index);
  } else {
    sqlite3_bind_int64(statement, index, value);
  }
}

// Steps one prepared statement per note inside a single transaction. The list is const but its
// records are not: each inserted note receives its new id.
void plainInsert(const std::u16string& path, const DTOList<ReadInfoDTO>& notes) {
  sqlite3* db = nullptr;
  sqlite3_open16(path.c_str(), &db);
  sqlite3_busy_timeout(db, 5000);
  // Takes the write lock up front. Without a surrounding transaction every insert would commit
  // separately, and the commits would dominate the time.
  sqlite3_exec(db, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare16_v2(db, kInsert, -1, &statement, nullptr);
  for (const auto& note : notes) {
    // A stepped statement must be reset before it can be bound again. Resetting keeps the old
    // values, so they are cleared separately.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    bindNumber(statement, 1, note->getDownloadId(), false);
    // The three book file fields bypass bindText, so an empty one stays empty text; as NULL it
    // could never match the "=" tests of kSelect.
    sqlite3_bind_text16(statement, 2, note->getBookNum().data(), int(note->getBookNum().size() * 2), SQLITE_TRANSIENT);
    sqlite3_bind_text16(statement, 3, note->getSplitNum().data(), int(note->getSplitNum().size() * 2),
                        SQLITE_TRANSIENT);
    sqlite3_bind_text16(statement, 4, note->getFileType().data(), int(note->getFileType().size() * 2),
                        SQLITE_TRANSIENT);
    bindNumber(statement, 5, note->getInfoType(), false);
    bindNumber(statement, 6, note->getMarkTime(), true);
    bindText(statement, 7, note->getContent());
    bindNumber(statement, 8, note->getMarkPosition(), false);
    bindText(statement, 9, note->getMarkProgress());
    bindText(statement, 10, note->getMarkString());
    bindNumber(statement, 11, note->getMarkPositionEnd(), false);
    bindNumber(statement, 12, note->getColor(), false);
    // One UTF-16 unit is 2 bytes. kSelect returns only rows whose deleted_yn is 'N'.
    sqlite3_bind_text16(statement, 13, u"N", 2, SQLITE_TRANSIENT);
    sqlite3_bind_text16(statement, 14, u"N", 2, SQLITE_TRANSIENT);
    bindNumber(statement, 15, note->getUploadId(), true);
    bindNumber(statement, 16, note->getOldType(), true);
    bindText(statement, 17, note->getMemo());
    if (sqlite3_step(statement) == SQLITE_DONE) note->setId(sqlite3_last_insert_rowid(db));
  }
  // The statement is finalized first because sqlite3_close refuses to close a connection that
  // still has one.
  sqlite3_finalize(statement);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Asks for the text before its size, so the byte count describes the UTF-16 form; halving it gives
// units. The copy is needed because SQLite's pointer is valid only until the next step or
// finalize.
std::u16string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
  return text ? std::u16string(text, size_t(sqlite3_column_bytes16(statement, column)) / 2) : std::u16string();
}

size_t plainSelect(const std::u16string& path) {
  sqlite3* db = nullptr;
  sqlite3_open16(path.c_str(), &db);
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare16_v2(db, kSelect, -1, &statement, nullptr);
  // Lengths are in bytes: nine digits make 18, "001" makes 6.
  sqlite3_bind_text16(statement, 1, u"123456789", 18, SQLITE_TRANSIENT);
  sqlite3_bind_text16(statement, 2, u"001", 6, SQLITE_TRANSIENT);
  sqlite3_bind_text16(statement, 3, u"A", 2, SQLITE_TRANSIENT);
  DTOList<ReadInfoDTO> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    auto record = ReadInfoDTO::create();
    // Column 0 is the id, so column n here matches insert parameter n, from download_id at 1 to
    // memo at 17.
    record->setId(sqlite3_column_int64(statement, 0));
    record->setDownloadId(sqlite3_column_int64(statement, 1));
    record->setBookNum(columnText(statement, 2));
    record->setSplitNum(columnText(statement, 3));
    record->setFileType(columnText(statement, 4));
    record->setInfoType(sqlite3_column_int(statement, 5));
    record->setMarkTime(sqlite3_column_int64(statement, 6));
    record->setContent(columnText(statement, 7));
    record->setMarkPosition(sqlite3_column_int64(statement, 8));
    record->setMarkProgress(columnText(statement, 9));
    record->setMarkString(columnText(statement, 10));
    record->setMarkPositionEnd(sqlite3_column_int64(statement, 11));
    record->setColor(sqlite3_column_int(statement, 12));
    record->setDeletedYn(columnText(statement, 13));
    record->setUploadedYn(columnText(statement, 14));
    record->setUploadId(sqlite3_column_int64(statement, 15));
    record->setOldType(sqlite3_column_int(statement, 16));
    record->setMemo(columnText(statement, 17));
    rows.push_back(record);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  // The records are kept until here so that building and storing them is part of the measured
  // work; the caller needs only the count.
  return rows.size();
}

void InsertList_Wrapper(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BenchFile file;
    auto notes = makeNotes();
    state.ResumeTiming();
    if (!file.dao->insertReadInfoList(notes)) state.SkipWithError("insert failed");
  }
  // Counts notes rather than list calls, so the reported rate is notes per second.
  state.SetItemsProcessed(state.iterations() * kNotes);
}

void InsertList_Plain(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BenchFile file;
    auto notes = makeNotes();
    state.ResumeTiming();
    plainInsert(file.path, notes);
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
}

void SelectByBookFile_Wrapper(benchmark::State& state) {
  BenchFile file;
  // Filled once, outside the timed loop. The row count check below would also reveal a failed or
  // partial insert.
  file.dao->insertReadInfoList(makeNotes());
  for (auto _ : state) {
    auto rows = file.dao->selectByBookFile(u"123456789", u"001", u"A");
    if (!rows || rows->size() != kNotes) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
}

void SelectByBookFile_Plain(benchmark::State& state) {
  BenchFile file;
  file.dao->insertReadInfoList(makeNotes());
  for (auto _ : state) {
    if (plainSelect(file.path) != kNotes) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
}

BENCHMARK(InsertList_Wrapper)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertList_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectByBookFile_Wrapper)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectByBookFile_Plain)->Unit(benchmark::kMillisecond);

}  // namespace
