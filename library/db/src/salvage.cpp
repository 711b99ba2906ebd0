// The salvage of a damaged library file's rows; see salvage.h.
#include "db/salvage.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.h"

namespace library_files {
namespace {

// An SQL identifier in double quotes, for names taken from a schema.
std::string sqlName(std::string_view name) {
  std::string text = "\"";
  for (char c : name) text += c == '"' ? std::string("\"\"") : std::string(1, c);
  return text + "\"";
}

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }
  explicit operator bool() const { return statement_ != nullptr; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

std::vector<std::string> columnsOf(sqlite3* db, const char* table) {
  std::vector<std::string> columns;
  Statement info(db, "pragma table_info(" + sqlName(table) + ")");
  while (info && sqlite3_step(info.get()) == SQLITE_ROW)
    columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
  return columns;
}

// The columns of the new table that the damaged one has too, in the new
// table's order.
std::vector<std::string> sharedColumns(sqlite3* damaged, sqlite3* into, const char* table) {
  const std::vector<std::string> old = columnsOf(damaged, table);
  std::vector<std::string> shared;
  for (const std::string& column : columnsOf(into, table))
    if (std::find(old.begin(), old.end(), column) != old.end()) shared.push_back(column);
  return shared;
}

// Walks one table of the damaged file in rowid order and inserts each row
// read into the new file.  Every failed read costs the walk one step past
// what it could not read (a row whose record is lost, or a run of damaged
// pages), and a damaged file has at most as many such places as pages, so
// the walk ends after as many failures whatever the rowids are.
class TableSalvage {
 public:
  TableSalvage(sqlite3* damaged, sqlite3* into, const char* table, const std::vector<std::string>& columns,
               int64_t pageCount)
      : rows_(damaged, selectSql(table, columns, " where rowid >= ? order by rowid")),
        one_(damaged, selectSql(table, columns, " where rowid = ?")),
        probe_(damaged, selectSql(table, {}, " where rowid >= ? order by rowid limit 1")),
        insert_(into, insertSql(table, columns)),
        same_(into, sameRowSql(table, columns)),
        columnCount_(int(columns.size())),
        failuresLeft_(pageCount + 1) {}

  bool ready() const { return rows_ && one_ && probe_ && insert_ && same_; }

  int64_t run() {
    int64_t from = std::numeric_limits<int64_t>::min();
    int64_t carried = 0;
    while (failuresLeft_-- > 0) {
      sqlite3_reset(rows_.get());
      sqlite3_bind_int64(rows_.get(), 1, from);
      int code;
      while ((code = sqlite3_step(rows_.get())) == SQLITE_ROW) {
        carried += copyRow(rows_.get());
        const int64_t rowid = sqlite3_column_int64(rows_.get(), 0);
        if (rowid == std::numeric_limits<int64_t>::max()) return carried;
        from = rowid + 1;
      }
      if (code == SQLITE_DONE) return carried;
      // The walk stopped at `from` or after it.  When the next rowid still
      // reads, its own record is what failed (its overflow pages lost): the
      // row is tried alone and the walk goes on after it.  Otherwise pages
      // are damaged there, and the walk goes on where they end.
      const std::optional<int64_t> next = firstRowidFrom(from);
      if (next) {
        carried += copyAlone(*next);
        if (*next == std::numeric_limits<int64_t>::max()) return carried;
        from = *next + 1;
        continue;
      }
      const std::optional<int64_t> start = nextReadableStart(from);
      if (!start) return carried;
      from = *start;
    }
    return carried;
  }

 private:
  // Rows of the table itself (never through an index) with `tail`'s condition.
  static std::string selectSql(const char* table, const std::vector<std::string>& columns, const char* tail) {
    std::string sql = "select rowid";
    for (const std::string& column : columns) sql += ", " + sqlName(column);
    return sql + " from " + sqlName(table) + " not indexed" + tail;
  }
  static std::string insertSql(const char* table, const std::vector<std::string>& columns) {
    std::string names = "rowid", values = "?";
    for (const std::string& column : columns) {
      names += ", " + sqlName(column);
      values += ", ?";
    }
    return "insert or ignore into " + sqlName(table) + " (" + names + ") values (" + values + ")";
  }

  // Whether the row the new table holds under that rowid is this one.
  static std::string sameRowSql(const char* table, const std::vector<std::string>& columns) {
    std::string sql = "select 1 from " + sqlName(table) + " where rowid = ?1";
    for (size_t i = 0; i < columns.size(); ++i) sql += " and " + sqlName(columns[i]) + " is ?" + std::to_string(i + 2);
    return sql;
  }

  // 1 when the row the statement stands on is in the new file afterwards:
  // put there now, or by a run a kill ended before it was recorded.  A row
  // of another (one written into the new file since) that holds the rowid
  // is left as it is, and this row is not carried.
  int copyRow(sqlite3_stmt* row) {
    sqlite3_reset(insert_.get());
    for (int i = 0; i <= columnCount_; ++i) sqlite3_bind_value(insert_.get(), i + 1, sqlite3_column_value(row, i));
    if (sqlite3_step(insert_.get()) != SQLITE_DONE) return 0;
    if (sqlite3_changes(sqlite3_db_handle(insert_.get())) > 0) return 1;
    sqlite3_reset(same_.get());
    for (int i = 0; i <= columnCount_; ++i) sqlite3_bind_value(same_.get(), i + 1, sqlite3_column_value(row, i));
    return sqlite3_step(same_.get()) == SQLITE_ROW ? 1 : 0;
  }

  int copyAlone(int64_t rowid) {
    sqlite3_reset(one_.get());
    sqlite3_bind_int64(one_.get(), 1, rowid);
    return sqlite3_step(one_.get()) == SQLITE_ROW ? copyRow(one_.get()) : 0;
  }

  // The first rowid from `rowid` on, when the way to it reads; nothing at
  // the table's end or on damage.
  std::optional<int64_t> firstRowidFrom(int64_t rowid) {
    sqlite3_reset(probe_.get());
    sqlite3_bind_int64(probe_.get(), 1, rowid);
    if (sqlite3_step(probe_.get()) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(probe_.get(), 0);
  }

  // Whether a walk starting at `rowid` reaches its first row (or the end)
  // without meeting a page it cannot read.
  bool readsFrom(int64_t rowid) {
    sqlite3_reset(probe_.get());
    sqlite3_bind_int64(probe_.get(), 1, rowid);
    const int code = sqlite3_step(probe_.get());
    return code == SQLITE_ROW || code == SQLITE_DONE;
  }

  // The smallest rowid above `failing` that a walk can start from: found
  // by steps doubling past the damage, then halving back to its edge.
  std::optional<int64_t> nextReadableStart(int64_t failing) {
    uint64_t step = 1;
    int64_t reading;
    for (;;) {
      if (uint64_t(std::numeric_limits<int64_t>::max()) - uint64_t(failing) <= step) {
        reading = std::numeric_limits<int64_t>::max();
        if (!readsFrom(reading)) return std::nullopt;
        break;
      }
      const int64_t probe = int64_t(uint64_t(failing) + step);
      if (readsFrom(probe)) {
        reading = probe;
        break;
      }
      failing = probe;
      step *= 2;
    }
    while (uint64_t(reading) - uint64_t(failing) > 1) {
      const int64_t middle = int64_t(uint64_t(failing) + (uint64_t(reading) - uint64_t(failing)) / 2);
      (readsFrom(middle) ? reading : failing) = middle;
    }
    return reading;
  }

  Statement rows_;
  Statement one_;
  Statement probe_;
  Statement insert_;
  Statement same_;
  int columnCount_;
  int64_t failuresLeft_;
};

// The damaged file's size in pages, which bounds the places a walk can fail.
int64_t pageCountOf(const std::filesystem::path& file, sqlite3* db) {
  Statement size(db, "pragma page_size");
  const int64_t pageSize = size && sqlite3_step(size.get()) == SQLITE_ROW ? sqlite3_column_int64(size.get(), 0) : 0;
  std::error_code error;
  const auto bytes = std::filesystem::file_size(file, error);
  return pageSize > 0 && !error ? std::max<int64_t>(1, int64_t(bytes) / pageSize) : 1;
}

}  // namespace

int64_t salvageRows(const std::filesystem::path& damaged, sqlite3* into, std::span<const char* const> tables) {
  sqlite3* source = nullptr;
  int64_t carried = 0;
  // A folder or a file without SQLite's header gives nothing: opening it
  // works, its first read fails.
  if (into && sqlite3_open_v2(damaged.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_exec(into, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(source, SQLiteDatabase::kBusyTimeoutMs);
    // A file cut short of the pages its header counts is otherwise refused
    // whole; with this SQLite reads the pages that are there.
    sqlite3_exec(source, "pragma writable_schema = on", nullptr, nullptr, nullptr);
    for (const char* table : tables) {
      const std::vector<std::string> columns = sharedColumns(source, into, table);
      if (columns.empty()) continue;
      TableSalvage salvage(source, into, table, columns, pageCountOf(damaged, source));
      if (salvage.ready()) carried += salvage.run();
    }
    if (sqlite3_exec(into, "commit", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_exec(into, "rollback", nullptr, nullptr, nullptr);
      carried = 0;
    }
  }
  sqlite3_close(source);
  return carried;
}

}  // namespace library_files
