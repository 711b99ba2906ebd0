// The benchmarks' anchor for a list of a page's bookmarks: the plain sqlite3
// C API opening the notes file and reading the bookmarks of one content
// file of one book, the least any such list must do.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace lumeno::testing {

// One read, as a list would make it: open, select, step through, close.
inline void readPageBookmarksWithSqlite(const std::filesystem::path& notesFile, const std::string& book,
                                        const std::string& volume, const std::string& fileType,
                                        const std::string& content) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(notesFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* rows = nullptr;
  sqlite3_prepare_v2(
      db,
      "select id, mark_time, mark_position, mark_string from readinfo where book_num = ? "
      "and split_num = ? and file_type = ? and info_type = 1 and content = ? and deleted_yn = 'N' order by id",
      -1, &rows, nullptr);
  sqlite3_bind_text(rows, 1, book.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(rows, 2, volume.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(rows, 3, fileType.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(rows, 4, content.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(rows) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(rows, 2));
  sqlite3_finalize(rows);
  sqlite3_close(db);
}

}  // namespace lumeno::testing
