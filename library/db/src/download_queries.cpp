// Table download of download.db: inserting, updating, deleting and finding
// download rows, and the recently read rows.  Also the row readers and the
// binding of download columns that the book and entry queries share.
#include <sqlite3.h>

#include <algorithm>

#include "binder.h"
#include "db/download_dao.h"
#include "db/sqlite.h"
#include "platform/text.h"
#include "statements.h"

namespace {

// Leaves last_read_time and read_progress NULL, so 12 of the 14 columns take a parameter. Their
// order must match what bindDownloadValues binds when it is called without the read columns.
constexpr char16_t kInsert[] =
    u"insert into download (service_type, user_num, order_num, book_num, series_num, serial_num, split_num, "
    u"file_type, file_name, download_time, last_read_time, read_progress, adult, reader_type) values (?, ?, ?, ?, ?, "
    u"?, ?, ?, ?, ?, null, null, ?,?)";
// Writes every column but the id: parameters 1 to 14 are the columns in table order and 15 is the
// id. A record passed here must be filled completely, as whatever it lacks overwrites what the row
// held.
constexpr char16_t kUpdate[] =
    u"update download set service_type = ?, user_num = ?, order_num = ?, book_num = ?, series_num = ?, serial_num = "
    u"?, split_num = ?, file_type = ?, file_name = ?, download_time = ?, last_read_time = ?, read_progress = ? , "
    u"adult = ?, reader_type = ? where id = ?";
// Read at least once and still naming a book file.
constexpr char16_t kRecentRows[] =
    u"from download where last_read_time <> '' and split_num is not null and file_type is not null ";
// Starts with "and", so it can only follow a where clause such as the one in kRecentRows. A NULL
// adult column fails this test just as any mark other than N does.
constexpr char16_t kNotAdult[] = u"and adult = 'N' ";
// The queries that append this already fix split_num and file_type by equality, so the order does
// not choose between duplicate rows; the limit is what keeps the result to a single row.
constexpr char16_t kBookFileOrder[] = u" order by split_num, file_type limit 1";

}  // namespace

using statements::executeOne;
using statements::firstOf;
using statements::inOneTransaction;

// Reads 13 neighbouring columns, service_type to adult, starting at index `first`, so a query that
// puts other columns before them can use it too. reader_type is left to the caller. The member and
// order numbers are stored enciphered as Base64 text and are deciphered here, so the record holds
// them in plain form.
void DownloadDAO::readDownloadColumns(const SQLiteResultSet& row, int first, DownloadDTO& record) {
  record.setServiceType(row.getInt(first));
  record.setUserNum(decipherFromText(row.getString(first + 1)));
  record.setOrderNum(decipherOrderNum(row.getString(first + 2)));
  record.setBookNum(row.getString(first + 3));
  record.setSeriesNum(row.getString(first + 4));
  record.setSerialNum(row.getString(first + 5));
  record.setSplitNum(row.getString(first + 6));
  record.setFileType(row.getString(first + 7));
  record.setFileName(row.getString(first + 8));
  record.setDownloadTime(row.getInt64(first + 9));
  record.setLastReadTime(row.getInt64(first + 10));
  record.setReadProgress(row.getString(first + 11));
  record.setAdult(row.getString(first + 12));
}

// Expects the column order of "select * from download": id at 0, the shared columns at 1 to 13,
// reader_type at 14. That last place also holds for upgraded files, since "alter table add column"
// appends. A new column must therefore go after reader_type.
FW::RefPtr<DownloadDTO> DownloadDAO::downloadFromRow(const SQLiteResultSet& row) {
  auto record = DownloadDTO::create();
  record->setId(row.getInt64(0));
  readDownloadColumns(row, 1, *record);
  record->setReaderType(row.getString(14));
  return record;
}

// Binds in the order of the placeholders of kInsert and kUpdate; adding or moving a column means
// changing both texts and this chain together. The record is changed as well: it receives the
// enciphered numbers, which are then bound from it. Both come out empty when no cipher key was
// loaded.
void DownloadDAO::bindDownloadValues(SQLiteStatement& statement, DownloadDTO& record, bool withReadColumns) {
  record.setUserNumCipher(encipherToText(record.getUserNum()));
  // Order number 0 stands for none. It becomes empty text, which encipherToText returns as empty,
  // and decipherOrderNum reads empty text as 0 again. A number such as 1234 is enciphered as its
  // decimal digits.
  const std::u16string orderText =
      record.getOrderNum() == 0 ? std::u16string() : lumeno::u16format(u"%d", record.getOrderNum());
  record.setOrderNumCipher(encipherToText(orderText));
  Binder binder(statement);
  binder.integer(record.getServiceType())
      .textOrNull(record.getUserNumCipher())
      .textOrNull(record.getOrderNumCipher())
      .textOrNull(record.getBookNum())
      .textOrNull(record.getSeriesNum())
      .textOrNull(record.getSerialNum())
      .textOrNull(record.getSplitNum())
      .textOrNull(record.getFileType())
      .textOrNull(record.getFileName())
      .integerOrNull(record.getDownloadTime());
  // The flag must fit the statement. With it, last_read_time and read_progress take parameters 11
  // and 12, and adult and reader_type follow as 13 and 14. Without it, adult and reader_type are
  // 11 and 12, as kInsert wants.
  if (withReadColumns) binder.integerOrNull(record.getLastReadTime()).textOrNull(record.getReadProgress());
  // A record without an adult mark is not for adults only; storing NULL
  // would hide it from every list that leaves adult items out.
  binder.text(record.getAdult().empty() ? u"N" : record.getAdult()).textOrNull(record.getReaderType());
}

// Shared path of the queries that return whole records. The SQL has to select all columns of
// download and nothing before them, because each row goes through downloadFromRow, which reads by
// position.
DTOListPtr<DownloadDTO> DownloadDAO::selectDownloads(std::u16string_view sql, const BindValues& bind) {
  return run([&](SQLiteDatabase& db) {
    return statements::selectList<DownloadDTO>(db, sql, bind,
                                               [this](const SQLiteResultSet& row) { return downloadFromRow(row); });
  });
}

// The new row's id is put into the record, or -1 when the insert fails. A last read time or
// progress already in the record is not stored; updateDownload or updateLastRead writes those.
bool DownloadDAO::insertDownload(DownloadDTO* record) {
  if (!record) return false;
  return run([&](SQLiteDatabase& db) {
    SQLiteStatement* statement = db.compileStatement(kInsert);
    bindDownloadValues(*statement, *record, false);
    record->setId(statement->executeInsert());
    return record->getId() != -1;
  });
}

// An empty list returns false without touching the database, so false alone does not prove that an
// insert failed. deleteDownloadList answers the same way.
bool DownloadDAO::insertDownloadList(const DTOList<DownloadDTO>& records) {
  if (records.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    return statements::insertAll(
        db, kInsert, records,
        [&](SQLiteStatement& statement, DownloadDTO& record) {
          bindDownloadValues(statement, record, false);
          return statement.executeInsert();
        },
        [](DownloadDTO& record, int32_t id) { record.setId(id); });
  });
}

bool DownloadDAO::updateDownload(DownloadDTO* record) {
  if (!record) return false;
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, kUpdate, [&](SQLiteStatement& statement) {
      bindDownloadValues(statement, *record, true);
      // bindDownloadValues has filled parameters 1 to 14, the read columns included, which leaves
      // 15 for the id in the where clause.
      statement.bindInt64(15, record->getId());
    });
  });
}

bool DownloadDAO::updateServiceType(int32_t id, int32_t serviceType) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update download set service_type = ? where id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(serviceType).integer(id); });
  });
}

// Keeps the row, its id and its member, order, book, series and serial numbers, and clears what
// belonged to the file and its reading. With split_num and file_type NULL, the row no longer
// matches the book file lookups or the recently read list. Only the service type and id are taken
// from the record, whose other fields stay as they were.
bool DownloadDAO::resetDownload(DownloadDTO* record) {
  if (!record) return false;
  return run([&](SQLiteDatabase& db) {
    return executeOne(db,
                      u"update download set service_type = ?, split_num = null, file_type = null, file_name = null, "
                      u"download_time = null, last_read_time = null, read_progress = null where id = ?",
                      [&](SQLiteStatement& statement) {
                        Binder(statement).integer(record->getServiceType()).integer(record->getId());
                      });
  });
}

// Changes the file name and download time alone, so the last read time and progress of the row
// survive a change of file.
bool DownloadDAO::updateDownloadFile(DownloadDTO* record) {
  if (!record) return false;
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update download set file_name = ?, download_time = ? where id = ?",
                      [&](SQLiteStatement& statement) {
                        Binder(statement)
                            .textOrNull(record->getFileName())
                            .integerOrNull(record->getDownloadTime())
                            .integer(record->getId());
                      });
  });
}

bool DownloadDAO::updateLastRead(DownloadDTO* record) {
  if (!record) return false;
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update download set last_read_time = ?, read_progress = ? where id = ?",
                      [&](SQLiteStatement& statement) {
                        Binder(statement)
                            .integerOrNull(record->getLastReadTime())
                            .textOrNull(record->getReadProgress())
                            .integer(record->getId());
                      });
  });
}

bool DownloadDAO::updateSeriesNum(int32_t id, std::u16string_view seriesNum) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update download set series_num = ? where id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).textOrNull(seriesNum).integer(id); });
  });
}

// Moves every row of one series to another number in a single statement. An empty old number is
// refused, since it would otherwise match any row whose series_num is stored as empty text and
// pull it into the new series.
bool DownloadDAO::replaceSeriesNum(std::u16string_view oldSeriesNum, std::u16string_view newSeriesNum) {
  if (oldSeriesNum.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update download set series_num = ? where series_num = ?", [&](SQLiteStatement& statement) {
      Binder(statement).textOrNull(newSeriesNum).text(oldSeriesNum);
    });
  });
}

bool DownloadDAO::updateSerialNum(int32_t id, std::u16string_view serialNum) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update download set serial_num = ? where id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).textOrNull(serialNum).integer(id); });
  });
}

// Removes the download row only. The schema declares no foreign keys, so a book, series or serial
// row whose download_id names this id is not deleted along with it.
bool DownloadDAO::deleteDownload(int32_t id) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"delete from download where id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(id); });
  });
}

bool DownloadDAO::deleteDownloadList(std::span<const int32_t> ids) {
  if (ids.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    return inOneTransaction(db, u"delete from download where id = ?", ids, [](SQLiteStatement& statement, int32_t id) {
      Binder(statement).integer(id);
      return statement.execute();
    });
  });
}

FW::RefPtr<DownloadDTO> DownloadDAO::selectDownload(int32_t id) {
  return firstOf(selectDownloads(u"select * from download where id = ?",
                                 [&](SQLiteStatement& statement) { Binder(statement).integer(id); }));
}

// All three values must match exactly, so a row cleared by resetDownload is not found, its
// split_num and file_type being NULL. The index ix_download_02 covers these three columns;
// ix_download_03 does the same for the serial lookup below.
FW::RefPtr<DownloadDTO> DownloadDAO::selectDownloadByBookNum(std::u16string_view bookNum, std::u16string_view splitNum,
                                                             std::u16string_view fileType) {
  static const std::u16string sql =
      std::u16string(u"select * from download where book_num = ? and split_num=? and file_type=?") + kBookFileOrder;
  return firstOf(selectDownloads(
      sql, [&](SQLiteStatement& statement) { Binder(statement).text(bookNum).text(splitNum).text(fileType); }));
}

FW::RefPtr<DownloadDTO> DownloadDAO::selectDownloadBySerialNum(std::u16string_view serialNum,
                                                               std::u16string_view splitNum,
                                                               std::u16string_view fileType) {
  static const std::u16string sql =
      std::u16string(u"select * from download where serial_num = ? and split_num=? and file_type=?") + kBookFileOrder;
  return firstOf(selectDownloads(
      sql, [&](SQLiteStatement& statement) { Binder(statement).text(serialNum).text(splitNum).text(fileType); }));
}

// Tells three outcomes apart: the id of a matching row, 0 when the table was read and holds none,
// and no value when the read failed. 0 cannot be confused with a row, as autoincrement ids start
// at 1. `serial` decides whether `number` is compared with serial_num or book_num.
std::optional<int32_t> DownloadDAO::selectDownloadIdOfBookFile(std::u16string_view number, std::u16string_view splitNum,
                                                               std::u16string_view fileType, bool serial) {
  static const std::u16string byBook =
      std::u16string(u"select id from download where book_num = ? and split_num=? and file_type=?") + kBookFileOrder;
  static const std::u16string bySerial =
      std::u16string(u"select id from download where serial_num = ? and split_num=? and file_type=?") + kBookFileOrder;
  return run([&](SQLiteDatabase& db) {
    SQLiteStatement* statement = db.compileStatement(serial ? bySerial : byBook);
    Binder(*statement).text(number).text(splitNum).text(fileType);
    SQLiteResultSet& rows = *statement->query();
    std::optional<int32_t> id;
    // moveToFirst is false both for an empty result and for an error. Only SQLITE_DONE shows that
    // the query really ran to its end, so any other code leaves `id` without a value.
    if (rows.moveToFirst())
      id = rows.getInt(0);
    else if (rows.getLastCode() == SQLITE_DONE)
      id = 0;
    rows.close();
    return id;
  });
}

FW::RefPtr<DownloadDTO> DownloadDAO::selectDownloadByFileName(std::u16string_view path) {
  return firstOf(selectDownloads(u"select * from download where file_name = ? limit 1",
                                 [&](SQLiteStatement& statement) { Binder(statement).text(path); }));
}

// Finds rows that name a file but have no book, series or serial entry. The "not in" tests depend
// on download_id being declared not null in those tables: a single NULL in a subquery would keep
// the test from ever being true, and no row would come back.
DTOListPtr<DownloadDTO> DownloadDAO::selectFileRowsWithoutEntry() {
  return selectDownloads(
      u"select * from download where file_name is not null and file_name <> '' and id not in (select download_id "
      u"from book) and id not in (select download_id from series) and id not in (select download_id from serial)",
      [](SQLiteStatement&) {});
}

// Counts how many of the ids exist, in parts, because SQLite caps the parameters of one statement.
// 1200 ids make parts of 500, 500 and 200. No ids give 0 without a query. An id repeated within
// one part counts once, but repeated in two parts it counts twice, so the ids should be distinct.
std::optional<int32_t> DownloadDAO::countDownloadsOf(std::span<const int32_t> ids) {
  // Ids bound into one statement.
  constexpr size_t kIdsPerStatement = 500;
  return run([&](SQLiteDatabase& db) -> std::optional<int32_t> {
    int32_t count = 0;
    for (size_t first = 0; first < ids.size(); first += kIdsPerStatement) {
      const std::span<const int32_t> part = ids.subspan(first, std::min(kIdsPerStatement, ids.size() - first));
      std::u16string sql = u"select count(*) from download where id in (?";
      // The first placeholder is already in the text above, so the loop starts at 1 and a part of
      // 200 ids gets 199 more.
      for (size_t i = 1; i < part.size(); ++i) sql += u",?";
      // simpleQueryForLong returns a bare number that cannot show an error. The remembered failure
      // is therefore cleared before each part and checked after it; without the clearing, an older
      // failure would be taken for this one. One failed part discards the whole count.
      forgetSQLiteFailure();
      SQLiteStatement* statement = db.compileStatement(sql + u")");
      if (!statement) return std::nullopt;
      Binder binder(*statement);
      for (const int32_t id : part) binder.integer(id);
      count += statement->simpleQueryForLong();
      if (lastSQLiteFailure() != SQLiteFailure::None) return std::nullopt;
    }
    return count;
  });
}

// Comparing with '' leaves out NULL names too. An empty list means that no row names a file, while
// no value means that the names could not be read.
std::optional<std::vector<std::u16string>> DownloadDAO::selectFileNames() {
  return run([&](SQLiteDatabase& db) -> std::optional<std::vector<std::u16string>> {
    SQLiteStatement* statement = db.compileStatement(u"select file_name from download where file_name <> ''");
    if (!statement) return std::nullopt;
    SQLiteResultSet& rows = *statement->query();
    std::vector<std::u16string> names;
    for (bool row = rows.moveToFirst(); row; row = rows.moveToNext()) names.push_back(rows.getString(0));
    // The loop stops alike at the last row and at an error. Checking for SQLITE_DONE keeps a list
    // cut short by an error from passing as complete.
    const bool read = rows.getLastCode() == SQLITE_DONE;
    rows.close();
    if (!read) return std::nullopt;
    return names;
  });
}

// Uses the same conditions as selectRecentReadList, so the two agree on which rows count; a
// condition changed for one belongs in kRecentRows or kNotAdult, where both get it. The count
// ignores the list's limit.
int32_t DownloadDAO::getRecentReadCount(bool adultAllowed) {
  std::u16string sql = std::u16string(u"select count(*) ") + kRecentRows;
  if (!adultAllowed) sql += kNotAdult;
  return run([&](SQLiteDatabase& db) { return db.compileStatement(sql)->simpleQueryForLong(); });
}

// Newest reading first. SQLite takes a negative limit as no limit, and 0 gives an empty list.
DTOListPtr<DownloadDTO> DownloadDAO::selectRecentReadList(int32_t limit, bool adultAllowed) {
  std::u16string sql = std::u16string(u"select * ") + kRecentRows;
  if (!adultAllowed) sql += kNotAdult;
  sql += u"order by last_read_time desc limit ?";
  return selectDownloads(sql, [&](SQLiteStatement& statement) { Binder(statement).integer(limit); });
}
