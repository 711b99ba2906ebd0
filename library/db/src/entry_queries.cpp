// Tables serial and series of download.db: the entries of a group on the
// shelf (the episodes of a serial, the volumes of a series or of one book
// number's volume group), each read joined with its download row.
#include <string>

#include "binder.h"
#include "db/download_dao.h"
#include "db/sqlite.h"
#include "query_text.h"
#include "statements.h"

namespace {

// Each insert binds a shared run of eight values and then its own count, and each select builds
// its SQL from one shared column list, a join with download and a condition given by the caller.
// Rows come back through serialFromRow or seriesFromRow, which read columns by position, so the
// column list, the readers and the placeholders have to change together. The public methods reach
// the database through run, and the two halves for serial and series mirror each other except
// where series is also looked up by book number.
constexpr char16_t kInsertSerial[] =
    u"insert into serial (download_id, book_type, title, split_name, author, publisher, order_time, expire_time, "
    u"serialcount) values (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The first eight columns stand in the same order as in kInsertSerial, because bindEntry fills
// both statements; the count has to stay ninth.
constexpr char16_t kInsertSeries[] =
    u"insert into series (download_id, book_type, title, split_name, author, publisher, order_time, expire_time, "
    u"series_count) values (?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The columns of an entry row; the count column follows.
constexpr char16_t kEntryColumns[] =
    u"select s.id, d.id, d.service_type, d.user_num, d.order_num, d.book_num, d.series_num, d.serial_num, "
    u"d.split_num, d.file_type, d.file_name, d.download_time, d.last_read_time, d.read_progress, d.adult, "
    u"s.book_type, s.title, s.split_name, s.author, s.publisher, s.order_time, s.expire_time, ";

// The condition continues a where clause that is already open, so it has to begin with "and": "and
// s.download_id = ?" gives "where d.id = s.download_id and s.download_id = ?". As the join is an
// inner one, an entry whose download row is gone does not appear in the result.
std::u16string serialQuery(std::u16string_view condition) {
  return std::u16string(kEntryColumns) + u"s.serialcount from serial s, download d where d.id = s.download_id " +
         std::u16string(condition);
}

std::u16string seriesQuery(std::u16string_view condition) {
  // The count is selected last, as column 22, the same place serialQuery gives it; kEntryColumns
  // ends in a comma and cannot be used without it.
  return std::u16string(kEntryColumns) + u"s.series_count from series s, download d where s.download_id = d.id " +
         std::u16string(condition);
}

// The sort expression is built for the alias s, so it fits only queries that name the entry table
// s, as serialQuery and seriesQuery do. The text is spliced into the SQL rather than bound, since
// a placeholder cannot stand for a column or a direction.
std::u16string orderBy(const SortOption& sort, const SortDirection& direction) {
  return u"order by " + query_text::sortExpression(sort, u"s") + u" " +
         std::u16string(query_text::directionText(direction));
}

// Binds the columns every entry insert shares; the count follows.
Binder& bindEntry(Binder& binder, const BookDTO& entry) {
  // The calls follow the column order of the two insert statements, one placeholder each. Swapping
  // two of them would still run, but would store values under the wrong columns.
  return binder.integer(entry.getDownloadId())
      .integer(entry.getBookType())
      .textOrNull(entry.getTitle())
      .textOrNull(entry.getSplitName())
      .textOrNull(entry.getAuthor())
      .textOrNull(entry.getPublisher())
      .integerOrNull(entry.getOrderTime())
      .integerOrNull(entry.getExpireTime());
}

int32_t insertSerialRow(SQLiteStatement& statement, const SerialDTO& entry) {
  Binder binder(statement);
  // bindEntry hands back the same binder, so the count goes on from the eight shared values to the
  // ninth placeholder.
  bindEntry(binder, entry).integer(entry.getSerialCount());
  return statement.executeInsert();
}

int32_t insertSeriesRow(SQLiteStatement& statement, const SeriesDTO& entry) {
  Binder binder(statement);
  // Unlike the count of a serial, that of a series goes through integerOrNull, as the order and
  // expiry times do.
  bindEntry(binder, entry).integerOrNull(entry.getSeriesCount());
  return statement.executeInsert();
}

// Reads the entry columns after the two ids into `entry`.
void readEntryColumns(const SQLiteResultSet& row, BookDTO& entry) {
  // Positions count from 0 in kEntryColumns: s.id and d.id are 0 and 1, the thirteen other
  // download columns are 2 to 14, and the entry's own begin here at 15. A column added to the
  // download part shifts all of these and the count at 22.
  entry.addBookType(row.getInt(15));
  entry.setTitle(row.getString(16));
  entry.setSplitName(row.getString(17));
  entry.setAuthor(row.getString(18));
  entry.setPublisher(row.getString(19));
  entry.setOrderTime(row.getInt64(20));
  entry.setExpireTime(row.getInt64(21));
}

// The lambda keeps a view, not a copy of the characters, so the text has to outlive the query. The
// callers here pass on their own parameter and the query ends before they return.
auto bindText(std::u16string_view text) {
  return [text](SQLiteStatement& statement) { Binder(statement).text(text); };
}

auto bindId(int32_t id) {
  return [id](SQLiteStatement& statement) { Binder(statement).integer(id); };
}

}  // namespace

using statements::executeOne;
using statements::firstOf;
using statements::inOneTransaction;

FW::RefPtr<SerialDTO> DownloadDAO::serialFromRow(const SQLiteResultSet& row) {
  auto entry = SerialDTO::create();
  entry->setSerialId(row.getInt64(0));
  entry->setDownloadId(row.getInt64(1));
  // The 2 is where the download columns begin, after the two ids read above.
  readDownloadColumns(row, 2, *entry);
  readEntryColumns(row, *entry);
  entry->setSerialCount(row.getInt(22));
  return entry;
}

FW::RefPtr<SeriesDTO> DownloadDAO::seriesFromRow(const SQLiteResultSet& row) {
  auto entry = SeriesDTO::create();
  entry->setSeriesId(row.getInt64(0));
  entry->setDownloadId(row.getInt64(1));
  readDownloadColumns(row, 2, *entry);
  readEntryColumns(row, *entry);
  entry->setSerialCount(row.getInt(22));
  return entry;
}

// The shared path of the serial selects: the caller gives SQL made by serialQuery and a function
// that fills its placeholders, and each row becomes an entry through serialFromRow. SQL with
// another column order would be misread there.
DTOListPtr<SerialDTO> DownloadDAO::selectSerials(std::u16string_view sql, const BindValues& bind) {
  return run([&](SQLiteDatabase& db) {
    return statements::selectList<SerialDTO>(db, sql, bind,
                                             [this](const SQLiteResultSet& row) { return serialFromRow(row); });
  });
}

DTOListPtr<SeriesDTO> DownloadDAO::selectSeriesRows(std::u16string_view sql, const BindValues& bind) {
  return run([&](SQLiteDatabase& db) {
    return statements::selectList<SeriesDTO>(db, sql, bind,
                                             [this](const SQLiteResultSet& row) { return seriesFromRow(row); });
  });
}

// Table serial.

bool DownloadDAO::insertSerial(SerialDTO* entry) {
  if (!entry) return false;
  return run([&](SQLiteDatabase& db) {
    // The row id is stored in the caller's entry before it is checked, so after a failed insert
    // the entry holds -1 in place of the id it had.
    entry->setSerialId(insertSerialRow(*db.compileStatement(kInsertSerial), *entry));
    return entry->getSerialId() != -1;
  });
}

// An empty list gives false without touching the database, so false does not by itself mean that a
// statement failed. The last lambda is what writes a new row id back into its entry.
bool DownloadDAO::insertSerialList(const DTOList<SerialDTO>& entries) {
  if (entries.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    return statements::insertAll(db, kInsertSerial, entries, insertSerialRow,
                                 [](SerialDTO& entry, int32_t id) { entry.setSerialId(id); });
  });
}

bool DownloadDAO::updateSerialDownloadId(int32_t serialId, int32_t downloadId) {
  return run([&](SQLiteDatabase& db) {
    // The values are bound in the order of the placeholders, the reverse of the parameters:
    // download_id comes first in the SQL and the entry's id second.
    return executeOne(db, u"update serial set download_id = ? where id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(downloadId).integer(serialId); });
  });
}

bool DownloadDAO::deleteSerialByDownloadId(int32_t downloadId) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"delete from serial where download_id = ?", bindId(downloadId));
  });
}

// One delete statement serves the whole list, bound anew for each id inside a single transaction.
// The statement names only serial, not download.
bool DownloadDAO::deleteSerialList(std::span<const int32_t> downloadIds) {
  if (downloadIds.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    return inOneTransaction(db, u"delete from serial where download_id = ?", downloadIds,
                            [](SQLiteStatement& statement, int32_t downloadId) {
                              Binder(statement).integer(downloadId);
                              return statement.execute();
                            });
  });
}

// Counts through the same join as the selects, so an entry without its download row is left out
// here too and the number agrees with what selectSerialsBySerialNum lists.
int32_t DownloadDAO::getSerialCount(std::u16string_view serialNum) {
  return run([&](SQLiteDatabase& db) {
    SQLiteStatement* statement =
        db.compileStatement(u"select count(*) from serial s, download d where d.id= s.download_id and d.serial_num=?");
    Binder(*statement).text(serialNum);
    return statement->simpleQueryForLong();
  });
}

FW::RefPtr<SerialDTO> DownloadDAO::selectSerialByDownloadId(int32_t downloadId) {
  return firstOf(selectSerials(serialQuery(u"and s.download_id = ?"), bindId(downloadId)));
}

// There is no order by, so the order of the rows is up to SQLite; selectSerialList is the one to
// use where order matters.
DTOListPtr<SerialDTO> DownloadDAO::selectSerialsBySerialNum(std::u16string_view serialNum) {
  return selectSerials(serialQuery(u"and d.serial_num = ? "), bindText(serialNum));
}

DTOListPtr<SerialDTO> DownloadDAO::selectSerialList(std::u16string_view serialNum, const SortOption& sort,
                                                    const SortDirection& direction) {
  return selectSerials(serialQuery(u"and d.serial_num = ? " + orderBy(sort, direction)), bindText(serialNum));
}

FW::RefPtr<SerialDTO> DownloadDAO::selectSerialByFile(std::u16string_view serialNum, std::u16string_view splitNum,
                                                      std::u16string_view fileType) {
  // The text has no part that varies, so it is built once, at the first call, and kept. With limit
  // 1 and no order by, which row comes back when several match is not determined.
  static const std::u16string sql =
      serialQuery(u"and d.serial_num = ? and d.split_num = ? and d.file_type = ? limit 1");
  return firstOf(selectSerials(
      sql, [&](SQLiteStatement& statement) { Binder(statement).text(serialNum).text(splitNum).text(fileType); }));
}

FW::RefPtr<SerialDTO> DownloadDAO::selectSerialByCount(std::u16string_view serialNum, int32_t count,
                                                       std::u16string_view fileType) {
  return firstOf(selectSerials(
      serialQuery(u"and d.serial_num = ? and s.serialcount = ? and d.file_type = ? limit 1"),
      [&](SQLiteStatement& statement) { Binder(statement).text(serialNum).integer(count).text(fileType); }));
}

// Table series.

bool DownloadDAO::insertSeries(SeriesDTO* entry) {
  if (!entry) return false;
  return run([&](SQLiteDatabase& db) {
    entry->setSeriesId(insertSeriesRow(*db.compileStatement(kInsertSeries), *entry));
    return entry->getSeriesId() != -1;
  });
}

// Works as insertSerialList does, false for an empty list included, with insertSeriesRow binding
// the row.
bool DownloadDAO::insertSeriesList(const DTOList<SeriesDTO>& entries) {
  if (entries.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    return statements::insertAll(db, kInsertSeries, entries, insertSeriesRow,
                                 [](SeriesDTO& entry, int32_t id) { entry.setSeriesId(id); });
  });
}

bool DownloadDAO::updateSeriesDownloadId(int32_t seriesId, int32_t downloadId) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update series set download_id = ? where id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(downloadId).integer(seriesId); });
  });
}

bool DownloadDAO::deleteSeriesByDownloadId(int32_t downloadId) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"delete from series where download_id = ?", bindId(downloadId));
  });
}

bool DownloadDAO::deleteSeriesList(std::span<const int32_t> downloadIds) {
  if (downloadIds.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    return inOneTransaction(db, u"delete from series where download_id = ?", downloadIds,
                            [](SQLiteStatement& statement, int32_t downloadId) {
                              Binder(statement).integer(downloadId);
                              return statement.execute();
                            });
  });
}

int32_t DownloadDAO::getSeriesCount(std::u16string_view seriesNum) {
  return run([&](SQLiteDatabase& db) {
    SQLiteStatement* statement =
        db.compileStatement(u"select count(*) from series s, download d where d.id= s.download_id and d.series_num=?");
    Binder(*statement).text(seriesNum);
    return statement->simpleQueryForLong();
  });
}

// Differs from getSeriesCount in its key: it counts the volumes that share a book number, whatever
// their series number.
int32_t DownloadDAO::getSeriesCountByBookNum(std::u16string_view bookNum) {
  return run([&](SQLiteDatabase& db) {
    SQLiteStatement* statement =
        db.compileStatement(u"select count(*) from series s, download d where d.id= s.download_id and d.book_num=?");
    Binder(*statement).text(bookNum);
    return statement->simpleQueryForLong();
  });
}

FW::RefPtr<SeriesDTO> DownloadDAO::selectSeriesByDownloadId(int32_t downloadId) {
  return firstOf(selectSeriesRows(seriesQuery(u"and s.download_id = ?"), bindId(downloadId)));
}

DTOListPtr<SeriesDTO> DownloadDAO::selectSeriesBySeriesNum(std::u16string_view seriesNum) {
  return selectSeriesRows(seriesQuery(u"and d.series_num = ? "), bindText(seriesNum));
}

DTOListPtr<SeriesDTO> DownloadDAO::selectSeriesList(std::u16string_view seriesNum, const SortOption& sort,
                                                    const SortDirection& direction) {
  // The condition ends in a space because the order by text follows it directly.
  return selectSeriesRows(seriesQuery(u"and d.series_num = ? " + orderBy(sort, direction)), bindText(seriesNum));
}

FW::RefPtr<SeriesDTO> DownloadDAO::selectSeriesByFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                      std::u16string_view fileType) {
  // The columns have no alias here, which SQLite accepts only while no more than one of the two
  // joined tables has a column of that name. A book_num added to series would make this query and
  // the two below ambiguous.
  static const std::u16string sql = seriesQuery(u"and book_num = ? and split_num = ? and file_type = ? limit 1");
  return firstOf(selectSeriesRows(
      sql, [&](SQLiteStatement& statement) { Binder(statement).text(bookNum).text(splitNum).text(fileType); }));
}

DTOListPtr<SeriesDTO> DownloadDAO::selectSeriesByBookNum(std::u16string_view bookNum) {
  return selectSeriesRows(seriesQuery(u"and book_num = ? "), bindText(bookNum));
}

DTOListPtr<SeriesDTO> DownloadDAO::selectSeriesListByBookNum(std::u16string_view bookNum, const SortOption& sort,
                                                             const SortDirection& direction) {
  return selectSeriesRows(seriesQuery(u"and book_num = ? " + orderBy(sort, direction)), bindText(bookNum));
}

// Gives a list, with neither a file type nor a limit, where selectSerialByCount gives one entry.
// Rows whose series_count is null match no count, since in SQL null equals nothing.
DTOListPtr<SeriesDTO> DownloadDAO::selectSeriesByCount(std::u16string_view seriesNum, int32_t count) {
  return selectSeriesRows(seriesQuery(u"and d.series_num = ? and s.series_count = ?"),
                          [&](SQLiteStatement& statement) { Binder(statement).text(seriesNum).integer(count); });
}
