// Damage made on a sound database file; see damaged_database.h.  The page
// map comes from SQLite's dbstat table: every page of every table and index
// with its kind ("internal", "leaf", "overflow"), its path from the root
// ("/", "/000/", "/000/001/") and its number of cells.
#include "db_testing/damaged_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <vector>

#include "testing/scratch.h"

namespace dbtest {
namespace {

struct Page {
  int64_t number;
  std::string kind;
  std::string path;
  int64_t cells;
};

// Calls `row` with each row `sql` gives on the file, read-only, with `name`
// bound to its one parameter.
void eachRow(const std::filesystem::path& file, const char* sql, const std::string& name, auto&& row) {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

std::string textOf(sqlite3_stmt* statement, int column) {
  return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
}

// The pages of one table or index in tree order.
std::vector<Page> pagesOf(const std::filesystem::path& file, const std::string& name) {
  std::vector<Page> pages;
  eachRow(file, "select pageno, pagetype, path, ncell from dbstat where name = ? order by path", name,
          [&](sqlite3_stmt* page) {
            pages.push_back(
                {sqlite3_column_int64(page, 0), textOf(page, 1), textOf(page, 2), sqlite3_column_int64(page, 3)});
          });
  return pages;
}

// The first index on the table.
std::string indexOf(const std::filesystem::path& file, const std::string& table) {
  std::string index;
  eachRow(file, "select name from sqlite_master where type = 'index' and tbl_name = ? order by name limit 1", table,
          [&](sqlite3_stmt* row) { index = textOf(row, 0); });
  return index;
}

// Rows on the table's leaves that a walk from the root reaches while only
// the pages `readable` answers true for can be read.
int64_t reachableRows(const std::vector<Page>& pages, auto&& readable) {
  std::map<std::string, int64_t> pageAt;
  for (const Page& page : pages) pageAt[page.path] = page.number;
  int64_t rows = 0;
  for (const Page& page : pages) {
    if (page.kind != "leaf") continue;
    bool reached = true;
    // Every ancestor's path is a prefix ending in '/'.
    for (size_t end = page.path.find('/'); end != std::string::npos && reached; end = page.path.find('/', end + 1))
      reached = readable(pageAt[page.path.substr(0, end + 1)]);
    if (reached) rows += page.cells;
  }
  return rows;
}

int64_t allRows(const std::vector<Page>& pages) {
  return reachableRows(pages, [](int64_t) { return true; });
}

}  // namespace

std::string_view nameOf(Damage damage) {
  switch (damage) {
    case Damage::Garbage:
      return "garbage";
    case Damage::Cut:
      return "cut short";
    case Damage::ZeroedIndexPage:
      return "an index page zeroed";
    case Damage::ZeroedTablePage:
      return "a table page zeroed";
    case Damage::Folder:
      return "a folder in its place";
  }
  return "?";
}

DamageDone damageDatabase(const std::filesystem::path& file, Damage damage, const std::string& table) {
  const std::vector<Page> pages = pagesOf(file, table);
  std::vector<Page> leaves;
  for (const Page& page : pages) {
    if (page.kind == "leaf") leaves.push_back(page);
    if (page.kind == "overflow") ADD_FAILURE() << "rows of " << table << " overflow their pages";
  }
  if (leaves.size() < 3) ADD_FAILURE() << table << " has " << leaves.size() << " leaf pages, fewer than three";
  std::string bytes = lumeno::testing::readFile(file);
  const size_t pageSize = bytes.size() < 18 ? 0 : (size_t(uint8_t(bytes[16])) << 8 | uint8_t(bytes[17]));
  DamageDone done{{}, 0, allRows(pages)};
  const auto zeroPage = [&](int64_t number) {
    std::fill_n(bytes.begin() + ptrdiff_t(size_t(number - 1) * pageSize), pageSize, '\0');
  };
  switch (damage) {
    case Damage::Garbage:
      bytes.assign(bytes.size(), 'g');
      break;
    case Damage::Folder:
      std::filesystem::remove(file);
      std::filesystem::create_directory(file);
      return done;
    case Damage::Cut: {
      // Cut after the middle one of the table's leaves (in file order), so
      // that some of its leaves stay and some go; its root stays whole.
      std::vector<int64_t> leafPages;
      for (const Page& leaf : leaves) leafPages.push_back(leaf.number);
      std::sort(leafPages.begin(), leafPages.end());
      const int64_t kept = leafPages.empty() ? 1 : leafPages[leafPages.size() / 2];
      if (!pages.empty() && pages.front().number > kept) ADD_FAILURE() << "the cut takes the table's root";
      bytes.resize(size_t(kept) * pageSize);
      done.rowsLeft = reachableRows(pages, [kept](int64_t number) { return number <= kept; });
      if (done.rowsLeft == 0 || done.rowsLeft == done.rowsBefore) ADD_FAILURE() << "the cut leaves all or none";
      break;
    }
    case Damage::ZeroedIndexPage: {
      const std::vector<Page> index = pagesOf(file, indexOf(file, table));
      if (index.empty()) ADD_FAILURE() << table << " has no index";
      if (!index.empty()) zeroPage(index.back().number);
      done.rowsLeft = done.rowsBefore;
      break;
    }
    case Damage::ZeroedTablePage: {
      const Page& middle = leaves.empty() ? Page{} : leaves[leaves.size() / 2];
      if (!leaves.empty()) zeroPage(middle.number);
      done.rowsLeft = reachableRows(pages, [&](int64_t number) { return number != middle.number; });
      break;
    }
  }
  lumeno::testing::writeFile(file, bytes);
  done.bytes = bytes;
  return done;
}

}  // namespace dbtest
