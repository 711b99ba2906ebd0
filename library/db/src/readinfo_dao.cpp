// Reads and writes table readinfo of readinfo.db under the cross-process
// "ReadInfoDAO mutex".  Every value is bound, so book numbers, contents and
// memos with apostrophes or wildcards are stored and found as typed.
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>
#include <vector>

#include "binder.h"
#include "db/change_order.h"
#include "db/named_notes.h"
#include "db/readinfo.h"
#include "db/schema.h"
#include "db/sqlite.h"
#include "platform/paths.h"
#include "statements.h"

namespace {

// Stores, changes, finds and removes the rows for reading places, bookmarks, highlights and memos.
// Each operation hands run a function that gets the open database, puts its SQL together from
// fixed pieces and binds the values in placeholder order. Writes that change a note itself first
// take a change order number and give up when they get none; plain row deletes and upload
// bookkeeping take none. Looking for the notes a change covers goes in two stages, a wide select
// by place and then the exact rule of changeCoversNote. Look-ups that answer an optional keep a
// failed read apart from an empty answer.
constexpr char16_t kInsert[] =
    u"insert into readinfo (download_id, book_num, split_num, file_type, info_type, mark_time, content, "
    u"mark_position, mark_progress, mark_string, mark_position_end, color, deleted_yn, uploaded_yn, upload_id, "
    u"old_type, memo, change_order) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?,?, ?, ?, ?, ?,?, ?, ?)";
// Writes the whole note except its book keys, mark_progress, mark_string and old_type, which keep
// their stored values. The thirteen placeholders are filled by bindUpdate, with the id last for
// the where clause.
constexpr char16_t kUpdate[] =
    u"update readinfo set download_id = ?, info_type = ? , mark_time= ?, content = ?, mark_position = ?, "
    u"mark_position_end = ?, color = ?, deleted_yn = ?, uploaded_yn = ?, upload_id = ?, memo = ?, change_order = ? "
    u"where id = ? ";

// Live rows of one book file; three values to bind.
const std::u16string kBookFileRows =
    u"select * from readinfo where book_num = ? and split_num = ? and file_type = ? and deleted_yn ='N' ";
// Live rows of one download; one value to bind.
const std::u16string kDownloadRows = u"select * from readinfo where download_id = ? and deleted_yn ='N' ";
// The id settles the order within a type, so that the same rows come back in the same order each
// time.
const std::u16string kListOrder = u"order by info_type, id";
// A book file has one place; where a file holds two (an older program wrote
// a second one), the newer is the place.
const std::u16string kNewestFirst = u"order by ifnull(mark_time, 0) desc, id desc";
// A row without a time counts as 0 and sorts behind those that have one; between equal times the
// larger id wins. Of two places without a time, ids 4 and 7, row 7 is the one answered.
const std::u16string kNewestRow = kNewestFirst + u" limit 1";

// Reads by column number, so it fits only a select of all columns in table order. The two columns
// that came later must stay last, memo at 17 and change_order at 18, in new files as in upgraded
// ones; a column put between them would shift every field after it.
FW::RefPtr<ReadInfoDTO> readRecord(const SQLiteResultSet& row) {
  auto record = ReadInfoDTO::create();
  record->setId(row.getInt64(0));
  record->setDownloadId(row.getInt64(1));
  record->setBookNum(row.getString(2));
  record->setSplitNum(row.getString(3));
  record->setFileType(row.getString(4));
  record->setInfoType(row.getInt(5));
  record->setMarkTime(row.getInt64(6));
  record->setContent(row.getString(7));
  record->setMarkPosition(row.getInt64(8));
  record->setMarkProgress(row.getString(9));
  record->setMarkString(row.getString(10));
  record->setMarkPositionEnd(row.getInt64(11));
  record->setColor(row.getInt(12));
  record->setDeletedYn(row.getString(13));
  record->setUploadedYn(row.getString(14));
  record->setUploadId(row.getInt64(15));
  record->setOldType(row.getInt(16));
  record->setMemo(row.getString(17));
  record->setChangeOrder(row.getInt64(18));
  return record;
}

// The calls follow the column list of kInsert one for one, so a new column needs its placeholder
// and its call at the same position. The id is not bound, because the table gives it out; the
// callers store it in the record afterwards.
void bindInsert(SQLiteStatement& statement, const ReadInfoDTO& record) {
  Binder(statement)
      .integer(record.getDownloadId())
      .text(record.getBookNum())
      .text(record.getSplitNum())
      .text(record.getFileType())
      .integer(record.getInfoType())
      .integerOrNull(record.getMarkTime())
      .textOrNull(record.getContent())
      .integer(record.getMarkPosition())
      .textOrNull(record.getMarkProgress())
      .textOrNull(record.getMarkString())
      .integer(record.getMarkPositionEnd())
      .integer(record.getColor())
      .text(record.getDeletedYn())
      .text(record.getUploadedYn())
      .integerOrNull(record.getUploadId())
      .integerOrNull(record.getOldType())
      .textOrNull(record.getMemo())
      .integer(record.getChangeOrder());
}

// Follows kUpdate, not the table's column order: the keys of the book file are absent, and the id
// comes last because its placeholder stands in the where clause.
void bindUpdate(SQLiteStatement& statement, const ReadInfoDTO& record) {
  Binder(statement)
      .integer(record.getDownloadId())
      .integer(record.getInfoType())
      .integerOrNull(record.getMarkTime())
      .textOrNull(record.getContent())
      .integer(record.getMarkPosition())
      .integer(record.getMarkPositionEnd())
      .integer(record.getColor())
      .text(record.getDeletedYn())
      .text(record.getUploadedYn())
      .integerOrNull(record.getUploadId())
      .textOrNull(record.getMemo())
      .integer(record.getChangeOrder())
      .integer(record.getId());
}

// Fills the first three placeholders and hands the binder back, so that a caller with a longer
// where clause goes on at the fourth, as selectByBookFileAndType does with the type.
Binder bindBookFile(SQLiteStatement& statement, std::u16string_view bookNum, std::u16string_view splitNum,
                    std::u16string_view fileType) {
  Binder binder(statement);
  binder.text(bookNum).text(splitNum).text(fileType);
  return binder;
}

// The SQL must select all columns, since readRecord takes them by number. The bind function gets
// the statement and has to fill every placeholder of the text.
DTOListPtr<ReadInfoDTO> selectRows(SQLiteDatabase& db, const std::u16string& sql, auto&& bind) {
  return statements::selectList<ReadInfoDTO>(db, sql, bind, readRecord);
}

// The book file's live rows that also match `filter` (SQL with placeholders,
// bound by `bind` after the book file's keys), as a flat note list.
NoteList selectNotes(SQLiteDatabase& db, std::u16string_view bookNum, std::u16string_view splitNum,
                     std::u16string_view fileType, std::u16string_view filter, auto&& bind) {
  // The column list here has its own order, which the numbers in the add call below rely on, so
  // the two change together. The filter is set directly before the order clause and therefore has
  // to end in a space when it is not empty.
  const std::u16string sql =
      u"select id, info_type, mark_time, content, mark_position, mark_position_end, mark_progress, mark_string, "
      u"color, memo from readinfo where book_num = ? and split_num = ? and file_type = ? and deleted_yn ='N' " +
      std::u16string(filter) + kListOrder;
  SQLiteStatement* statement = db.compileStatement(sql);
  Binder binder = bindBookFile(*statement, bookNum, splitNum, fileType);
  // Runs after the three keys are bound, so the filter's first placeholder is the fourth of the
  // statement.
  bind(binder);
  NoteList notes;
  SQLiteResultSet& rows = *statement->query();
  for (bool more = rows.moveToFirst(); more; more = rows.moveToNext()) {
    // The list copies the texts into its own buffer, so nothing in it depends on this row once the
    // loop steps on.
    notes.add({rows.getInt(0), rows.getInt(1), rows.getInt64(2), rows.getText(3), rows.getInt(4), rows.getInt(5),
               rows.getText(6), rows.getText(7), rows.getInt(8), rows.getText(9)});
  }
  // The loop stops in the same way after the last row and on an error; only the last code tells
  // them apart. A list cut short keeps the rows it got but is marked, and learnedFrom then leaves
  // the change order alone.
  if (rows.getLastCode() != SQLITE_DONE) notes.markStoredUnread();
  rows.close();
  return notes;
}

// The first row a look-up found, none, or nothing when the file could not
// be read: a read that failed is no answer that the row is missing.
std::optional<FW::RefPtr<ReadInfoDTO>> lookUp(auto&& select) {
  // Clears what an earlier statement left behind, so that a failure seen after the select belongs
  // to this select.
  forgetSQLiteFailure();
  DTOListPtr<ReadInfoDTO> rows = select();
  // A missing list alone proves nothing, because a select that matched no row gives one too. Only
  // together with a noted failure does it mean that the file was not read.
  if (!rows && lastSQLiteFailure() != SQLiteFailure::None) return std::nullopt;
  return statements::firstOf(std::move(rows));
}

// The rows' highest sound change order, and whether any row carries one
// that is damage (past the largest, negative, not a number); nothing when
// the file could not be read.
struct RowsOrder {
  // Stays 0 when no row has a sound order above 0, as in an empty table.
  uint64_t highest = 0;
  bool damaged = false;
};
std::optional<RowsOrder> rowsOrder(SQLiteDatabase& db) {
  // The outer select has no table of its own, so it answers one row even when readinfo is empty,
  // and no row at all means the read failed. SQLite sorts text after every number, so a value that
  // is not a number is caught by the "greater than" test. Orders 0, 7 and 'x' give a highest of 7
  // and the damage flag set.
  SQLiteStatement* statement = db.compileStatement(
      u"select (select max(change_order) from readinfo where change_order between 0 and ?), "
      u"exists (select 1 from readinfo where change_order > ? or change_order < 0)");
  Binder(*statement).integer(int64_t(library_files::kMostSoundOrder)).integer(int64_t(library_files::kMostSoundOrder));
  SQLiteResultSet& rows = *statement->query();
  std::optional<RowsOrder> read;
  if (rows.moveToFirst()) read = RowsOrder{uint64_t(std::max<int64_t>(rows.getInt64(0), 0)), rows.getInt(1) != 0};
  // Its read ends here: the write that follows on this connection must not
  // find its own read still open when another program holds the file.
  rows.reset();
  rows.close();
  return read;
}

}  // namespace

using statements::executeOne;
using statements::firstOf;
using statements::inOneTransaction;

FW::RefPtr<ReadInfoDAO> ReadInfoDAO::create(std::u16string path) {
  // Worked out before the path is moved into the new object. The folder is what the change order
  // calls are given, so it has to be the one that holds this database file.
  std::filesystem::path folder = lumeno::toNativePath(path).parent_path();
  auto dao = FW::RefPtr<ReadInfoDAO>::adopt(new ReadInfoDAO(std::move(path), std::move(folder)));
  dao->addIndexesAndLearnTheOrder();
  return dao;
}

namespace {

// The indexes a file of an earlier release lacks: by content file, for a
// book file's notes; by change order, for the rows' highest; and by place
// and by the length of a range in a content file, for the notes a change
// names.  Looked for first: a file that has them is only read.
bool createLaterIndexes(SQLiteDatabase& db) {
  // The chain stops at the first index that cannot be made, and a later call passes over those
  // already there. SQLite uses the last index only for a query that spells the length just as it
  // does here, mark_position_end - mark_position, so longestRange and lookUpCoveredNotes must keep
  // that wording.
  return schema::createUnlessPresent(
             db, u"ix_readinfo3",
             u"create index if not exists ix_readinfo3 on readinfo(book_num, split_num, file_type, info_type, "
             u"content)") &&
         schema::createUnlessPresent(db, u"ix_readinfo_order",
                                     u"create index if not exists ix_readinfo_order on readinfo(change_order)") &&
         schema::createUnlessPresent(db, u"ix_readinfo_place",
                                     u"create index if not exists ix_readinfo_place on readinfo(book_num, split_num, "
                                     u"file_type, info_type, content, mark_position)") &&
         schema::createUnlessPresent(db, u"ix_readinfo_span",
                                     u"create index if not exists ix_readinfo_span on readinfo(book_num, split_num, "
                                     u"file_type, info_type, content, mark_position_end - mark_position)");
}

}  // namespace

// Called once by create, after the object is built, so that the rows' highest order is known
// before the first write where the file allows it.
void ReadInfoDAO::addIndexesAndLearnTheOrder() {
  // A file whose schema could not be made (another program held it) gets
  // the indexes with its schema, when an operation finds it free: trying
  // here would only wait for the same hold again.  Each write reads the
  // rows' highest order itself.
  if (!isSchemaReady()) return;
  // The order is learned even when an index could not be made, since reading it needs none of
  // them; only the outcome of the indexes is reported to run.
  run([&](SQLiteDatabase& db) {
    const bool added = createLaterIndexes(db);
    learnTheOrder(db);
    return added;
  });
}

// Passes the list through unchanged and uses the open file to learn the rows' order as well. After
// a failed read it does not try, as the file has just shown that it cannot be read.
NoteList ReadInfoDAO::learnedFrom(SQLiteDatabase& db, NoteList notes) const {
  if (!notes.storedUnread()) learnTheOrder(db);
  return notes;
}

// Answers 0 both for a failed read and for rows without an order. Only a read that worked is
// passed on and sets rowsLearned_, so a failure never counts as knowledge that the rows are
// without orders.
uint64_t ReadInfoDAO::learnTheOrder(SQLiteDatabase& db) const {
  const std::optional<RowsOrder> read = rowsOrder(db);
  if (!read) return 0;
  library_files::learnRowsHighest(folder_, read->highest, read->damaged);
  rowsLearned_ = true;
  return read->highest;
}

namespace {

// The memo column arrived with version 2.  Checked first so that a file
// repaired from a lost version row, or a retried upgrade, stays correct.
bool addMemoColumn(SQLiteDatabase& db) {
  // SQLite refuses to add a column that exists already, so the check is what lets this step run
  // twice.
  return schema::hasColumn(db, u"readinfo", u"memo") || db.execSQL(u"alter table readinfo add column memo text");
}

// The order of the row's last change (change_order.h) arrived with version
// 3; a row of an older file has none (0), older than any change stamped.
bool addChangeOrderColumn(SQLiteDatabase& db) {
  // SQLite adds a "not null" column to an existing table only with a default that is not null, so
  // the default has to stay in this text.
  return schema::hasColumn(db, u"readinfo", u"change_order") ||
         db.execSQL(u"alter table readinfo add column change_order integer not null default 0");
}

}  // namespace

// The table is created without change_order, which the step after it adds, so that the column
// lands at position 18 as it does in an upgraded file. Each step looks before it acts, so a
// creation that stopped halfway can be run again from the start.
bool ReadInfoDAO::onCreate(SQLiteDatabase& db) {
  return schema::createUnlessPresent(
             db, u"readinfo",
             u"create table readinfo (id integer primary key autoincrement,download_id integer not null,book_num "
             u"varchar(9) not null,split_num varchar(3) not null,file_type varchar(1) not null,info_type char(1) not "
             u"null,mark_time varchar(19),content varchar(256),mark_position integer,mark_progress "
             u"varchar(6),mark_string nvarchar(100),mark_position_end integer,color integer,deleted_yn char(1) not "
             u"null default 'N',uploaded_yn char(1) not null default 'N',upload_id integer,old_type char(1),memo "
             u"text)") &&
         addMemoColumn(db) && addChangeOrderColumn(db) &&
         schema::createUnlessPresent(db, u"ix_readinfo1", u"create index ix_readinfo1 on readinfo(download_id)") &&
         schema::createUnlessPresent(
             db, u"ix_readinfo2",
             u"create index ix_readinfo2 on readinfo(book_num, split_num, file_type, info_type)") &&
         createLaterIndexes(db);
}

bool ReadInfoDAO::onUpgrade(SQLiteDatabase& db, int storedVersion, int) {
  // Version 1 gets memo and then change_order, which puts them at positions 17 and 18 where
  // readRecord expects them; swapping the two calls would mix up the fields. Version 2 has memo
  // already and gets only the order.
  return (storedVersion != 1 || addMemoColumn(db)) && addChangeOrderColumn(db);
}

uint64_t ReadInfoDAO::orderOf(SQLiteDatabase& db, const library_files::ChangeOrder& order) const {
  // A kept change brings the number it was given earlier, so writing it again does not make it
  // look newer. Any other change takes a new number, and for that the rows' highest is read first,
  // on this same connection. A result of 0 means there is no number, and callers must not write.
  const uint64_t taken = order.isKept() ? order.value() : library_files::takeWriteOrder(folder_, learnTheOrder(db));
  // Told as the disk's failure, as a statement's would be.
  if (taken == 0) noteSQLiteFailure(SQLITE_IOERR, errno);
  return taken;
}

// Changes the caller's record before anything is written: it holds the new order even if the
// statement then fails, and 0 when no order could be had.
bool ReadInfoDAO::stampOrder(SQLiteDatabase& db, ReadInfoDTO& record, const library_files::ChangeOrder& order) const {
  const uint64_t taken = orderOf(db, order);
  record.setChangeOrder(int64_t(taken));
  return taken != 0;
}

bool ReadInfoDAO::stampOrders(SQLiteDatabase& db, const DTOList<ReadInfoDTO>& records) const {
  // The rows of one list are one change.
  const uint64_t order = orderOf(db, library_files::ChangeOrder::now());
  // Done without looking at the result first, so after a failure each record of the list holds
  // order 0.
  for (const auto& record : records) record->setChangeOrder(int64_t(order));
  return order != 0;
}

// On success the record holds the id of its new row. When no order can be had or the insert fails,
// the id becomes -1, so a caller can tell from the record alone that it was not stored.
bool ReadInfoDAO::insertReadInfo(ReadInfoDTO* record, const library_files::ChangeOrder& order) {
  if (!record) return false;
  return run([&](SQLiteDatabase& db) {
    if (!stampOrder(db, *record, order)) {
      record->setId(-1);
      return false;
    }
    SQLiteStatement* statement = db.compileStatement(kInsert);
    bindInsert(*statement, *record);
    record->setId(statement->executeInsert());
    return record->getId() != -1;
  });
}

bool ReadInfoDAO::insertReadInfoList(const DTOList<ReadInfoDTO>& records) {
  // An empty list counts as not written here, as in the other list writes, except setDownloadIds,
  // which answers true.
  if (records.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    if (!stampOrders(db, records)) {
      // Gives each record the same mark that a failed single insert leaves, so that no record
      // keeps an id that could be taken for a stored row.
      for (const auto& unwritten : records) unwritten->setId(-1);
      return false;
    }
    // The first function writes one record and answers its new row id; the second puts that id
    // back into the record.
    return statements::insertAll(
        db, kInsert, records,
        [](SQLiteStatement& statement, const ReadInfoDTO& record) {
          bindInsert(statement, record);
          return statement.executeInsert();
        },
        [](ReadInfoDTO& record, int32_t id) { record.setId(id); });
  });
}

// Removes the row for good, where markDeleted only sets its flag. A row removed here can no longer
// turn up in selectUnsentByBookFile, so nothing is left to tell the store that the note is gone.
bool ReadInfoDAO::deleteReadInfo(int32_t id) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"delete from readinfo where id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(id); });
  });
}

bool ReadInfoDAO::deleteReadInfoList(std::span<const int32_t> ids) {
  if (ids.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    // The ids share one statement text and one transaction.
    return inOneTransaction(db, u"delete from readinfo where id= ?", ids, [](SQLiteStatement& statement, int32_t id) {
      Binder(statement).integer(id);
      return statement.execute();
    });
  });
}

// Writes all the columns of kUpdate from the record, so the record has to be complete: to change
// one field, load the row, set the field and pass it back. The change always counts as made now;
// there is no way to hand in a kept order.
bool ReadInfoDAO::updateReadInfo(ReadInfoDTO* record) {
  if (!record) return false;
  return run([&](SQLiteDatabase& db) {
    if (!stampOrder(db, *record, library_files::ChangeOrder::now())) return false;
    return executeOne(db, kUpdate, [&](SQLiteStatement& statement) { bindUpdate(statement, *record); });
  });
}

bool ReadInfoDAO::updateReadInfoList(const DTOList<ReadInfoDTO>& records) {
  if (records.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    if (!stampOrders(db, records)) return false;
    return inOneTransaction(db, kUpdate, records, [](SQLiteStatement& statement, const auto& record) {
      bindUpdate(statement, *record);
      return statement.execute();
    });
  });
}

// Changes one column and leaves the rest of the row as stored, so the caller needs no full record.
// An id of 0 is refused before the file is touched, because automatic ids start at 1.
bool ReadInfoDAO::updateMemo(int32_t id, std::u16string_view memo, const library_files::ChangeOrder& order) {
  if (id == 0) return false;
  return run([&](SQLiteDatabase& db) {
    const uint64_t taken = orderOf(db, order);
    // The order is taken before the statement is built, and 0 stops the write, so no memo is
    // stored with an order that would make it look older than every other change.
    return taken != 0 && executeOne(db, u"update readinfo set memo = ?, change_order = ? where id = ? ",
                                    [&](SQLiteStatement& statement) {
                                      Binder(statement).textOrNull(memo).integer(int64_t(taken)).integer(id);
                                    });
  });
}

// Works as updateMemo does, but the color is bound as a plain number, so 0 is stored as a color
// and not as a missing value.
bool ReadInfoDAO::updateColor(int32_t id, int32_t color, const library_files::ChangeOrder& order) {
  if (id == 0) return false;
  return run([&](SQLiteDatabase& db) {
    const uint64_t taken = orderOf(db, order);
    return taken != 0 && executeOne(db, u"update readinfo set color = ?, change_order = ? where id = ? ",
                                    [&](SQLiteStatement& statement) {
                                      Binder(statement).integer(color).integer(int64_t(taken)).integer(id);
                                    });
  });
}

// Takes every row of the download, whatever its type and including those marked deleted.
bool ReadInfoDAO::deleteByDownloadId(int32_t downloadId) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"delete from readinfo where download_id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(downloadId); });
  });
}

bool ReadInfoDAO::deleteByDownloadIdList(std::span<const int32_t> downloadIds) {
  if (downloadIds.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    return inOneTransaction(db, u"delete from readinfo where download_id= ?", downloadIds,
                            [](SQLiteStatement& statement, int32_t downloadId) {
                              Binder(statement).integer(downloadId);
                              return statement.execute();
                            });
  });
}

// Only updates a place that is already stored; it inserts nothing. The row is chosen by the first
// key the record has: its download id, else the row id when it has no book number, else the three
// keys of the book file. A record with download id 12 and a book number is therefore matched by 12
// alone.
bool ReadInfoDAO::updatePosition(ReadInfoDTO* record, const library_files::ChangeOrder& order) {
  if (!record) return false;
  std::u16string sql =
      u"update readinfo set mark_time= ?, content = ?, mark_position = ?, mark_progress = ? ,mark_string=?, "
      u"change_order = ? ";
  if (record->getDownloadId() != 0) {
    sql += u"where download_id = ? ";
  } else if (record->getBookNum().empty()) {
    sql += u"where id = ? ";
  } else {
    sql += u"where book_num = ? and split_num = ? and file_type = ? ";
  }
  // Keeps the write to places. Without it, a download id would match the bookmarks and highlights
  // of that download too and overwrite them.
  sql += u" and info_type = ?";
  return run([&](SQLiteDatabase& db) {
    if (!stampOrder(db, *record, order)) return false;
    return executeOne(db, sql, [&](SQLiteStatement& statement) {
      Binder binder(statement);
      binder.integerOrNull(record->getMarkTime())
          .textOrNull(record->getContent())
          .integer(record->getMarkPosition())
          .textOrNull(record->getMarkProgress())
          .textOrNull(record->getMarkString())
          .integer(record->getChangeOrder());
      // Repeats the tests that chose the where clause above, in the same order; the two must
      // change together, or values land in the wrong placeholders. Stamping the order in between
      // changes none of the fields tested.
      if (record->getDownloadId() != 0) {
        binder.integer(record->getDownloadId());
      } else if (record->getBookNum().empty()) {
        binder.integer(record->getId());
      } else {
        binder.text(record->getBookNum()).text(record->getSplitNum()).text(record->getFileType());
      }
      binder.integer(ReadInfoDTO::kPosition);
    });
  });
}

// Nothing to do counts as done, so an empty list answers true. No change order is taken: which
// download a row belongs to is not a change of the note, and the row keeps the order it has.
bool ReadInfoDAO::setDownloadIds(std::span<const ReadInfoBookFile> files) {
  if (files.empty()) return true;
  return run([&](SQLiteDatabase& db) {
    return inOneTransaction(
        db,
        u"update readinfo set download_id = ? where download_id <> ? and book_num = ? and split_num = ? and "
        u"file_type = ?",
        files, [](SQLiteStatement& statement, const ReadInfoBookFile& file) {
          // The download id is bound twice, once as the new value and once to pass over rows that
          // have it already, so a file whose rows are all up to date causes no row to be
          // rewritten.
          Binder(statement)
              .integer(file.downloadId)
              .integer(file.downloadId)
              .text(file.bookNum)
              .text(file.splitNum)
              .text(file.fileType);
          return statement.execute();
        });
  });
}

// Writes the flag as the record holds it, so "Y" hides the row from the selects of live rows and
// "N" brings it back. The row stays in the table and takes an order, since a removal is a change
// like any other.
bool ReadInfoDAO::markDeleted(ReadInfoDTO* record, const library_files::ChangeOrder& order) {
  if (!record) return false;
  return run([&](SQLiteDatabase& db) {
    if (!stampOrder(db, *record, order)) return false;
    return executeOne(
        db, u"update readinfo set deleted_yn = ?, change_order = ? where id = ? ", [&](SQLiteStatement& statement) {
          Binder(statement).text(record->getDeletedYn()).integer(record->getChangeOrder()).integer(record->getId());
        });
  });
}

// Records what the store knows about the row. The note itself does not change, so its change order
// stays as it was.
bool ReadInfoDAO::setUploadState(ReadInfoDTO* record) {
  if (!record) return false;
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update readinfo set  uploaded_yn = ?, upload_id = ?, old_type = ? where id = ? ",
                      [&](SQLiteStatement& statement) {
                        Binder(statement)
                            .text(record->getUploadedYn())
                            .integerOrNull(record->getUploadId())
                            .integerOrNull(record->getOldType())
                            .integer(record->getId());
                      });
  });
}

// Meant for a note that may have been changed while it was being sent, so the caller passes the
// record exactly as it was sent and not a fresh copy of the row.
bool ReadInfoDAO::markUploaded(const ReadInfoDTO& sent, int32_t uploadId) {
  return run([&](SQLiteDatabase& db) {
    if (!db.beginTransaction()) return false;
    const bool done =
        executeOne(
            db, u"update readinfo set upload_id = ? where id = ? ",
            [&](SQLiteStatement& statement) { Binder(statement).integerOrNull(uploadId).integer(sent.getId()); }) &&
        executeOne(db,
                   u"update readinfo set uploaded_yn = 'Y' where id = ? and deleted_yn = 'N' and info_type = ? and "
                   u"mark_time is ? and content is ? and mark_position is ? and mark_progress is ? and mark_string is "
                   u"? and mark_position_end is ? and color is ? and memo is ? ",
                   [&](SQLiteStatement& statement) {
                     Binder(statement)
                         .integer(sent.getId())
                         .integer(sent.getInfoType())
                         .integerOrNull(sent.getMarkTime())
                         .textOrNull(sent.getContent())
                         .integer(sent.getMarkPosition())
                         .textOrNull(sent.getMarkProgress())
                         .textOrNull(sent.getMarkString())
                         .integer(sent.getMarkPositionEnd())
                         .integer(sent.getColor())
                         .textOrNull(sent.getMemo());
                   });
    // Both statements must have worked before the transaction is marked; otherwise ending it
    // undoes them.
    if (done) db.setTransactionSuccessful();
    // Ending the transaction can fail as well, so its answer counts too.
    return db.endTransaction() && done;
  });
}

DTOListPtr<ReadInfoDTO> ReadInfoDAO::purgeRemovedUploads(std::u16string_view bookNum, std::u16string_view splitNum,
                                                         std::u16string_view fileType,
                                                         const DTOList<ReadInfoDTO>* storeRecords,
                                                         bool includePositions) {
  // Without a list from the store the set stays empty, and every row the select finds is then
  // taken as removed. A caller whose request to the store failed must therefore not pass null.
  std::unordered_set<int32_t> onStore;
  if (storeRecords) {
    for (const auto& record : *storeRecords) onStore.insert(record->getUploadId());
  }
  // Only rows that were uploaded and have an upload id are looked at: a note that was never sent
  // is missing from the store for that reason alone and has to stay. Rows marked deleted are
  // included.
  std::u16string sql =
      u"select * from readinfo where book_num = ? and split_num = ? and file_type = ? and uploaded_yn ='Y' and "
      u"upload_id is not null ";
  if (!includePositions) sql += u"and info_type <> 0 ";
  sql += kListOrder;
  return run([&](SQLiteDatabase& db) -> DTOListPtr<ReadInfoDTO> {
    // The rows answered are exactly the rows removed: one write transaction.
    if (!db.beginTransaction()) return nullptr;
    auto uploaded =
        selectRows(db, sql, [&](SQLiteStatement& statement) { bindBookFile(statement, bookNum, splitNum, fileType); });
    // Made only when the first row is found, so null stands for nothing removed as well as for a
    // failure.
    DTOListPtr<ReadInfoDTO> removed;
    if (uploaded) {
      for (auto& record : *uploaded) {
        // With local upload ids 5, 6 and 7 and a store that lists 5 and 7, only the row with 6
        // goes on to be deleted.
        if (onStore.contains(record->getUploadId())) continue;
        if (!removed) removed = std::make_unique<DTOList<ReadInfoDTO>>();
        removed->push_back(record);
      }
    }
    bool allDeleted = true;
    if (removed) {
      SQLiteStatement* statement = db.compileStatement(u"delete from readinfo where id = ?");
      for (const auto& record : *removed) {
        // One statement serves all the rows, so the id of the row before is cleared first.
        statement->clearBindings();
        Binder(*statement).integer(record->getId());
        if (!statement->execute()) {
          // One failure ends the loop and leaves the transaction unmarked, so the deletes before
          // it are not kept either.
          allDeleted = false;
          break;
        }
      }
    }
    if (allDeleted) db.setTransactionSuccessful();
    return db.endTransaction() ? std::move(removed) : nullptr;
  });
}

DTOListPtr<ReadInfoDTO> ReadInfoDAO::selectByDownloadId(int32_t downloadId) {
  return run([&](SQLiteDatabase& db) {
    return selectRows(db, kDownloadRows + kListOrder,
                      [&](SQLiteStatement& statement) { Binder(statement).integer(downloadId); });
  });
}

DTOListPtr<ReadInfoDTO> ReadInfoDAO::selectByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                      std::u16string_view fileType) {
  return run([&](SQLiteDatabase& db) {
    return selectRows(db, kBookFileRows + kListOrder,
                      [&](SQLiteStatement& statement) { bindBookFile(statement, bookNum, splitNum, fileType); });
  });
}

// Lists the files of all rows, also of those marked deleted. An empty list means a table without
// rows, while nothing at all means that the read broke off; a partial list is never handed out.
std::optional<std::vector<ReadInfoBookFile>> ReadInfoDAO::selectBookFiles() {
  return run([&](SQLiteDatabase& db) -> std::optional<std::vector<ReadInfoBookFile>> {
    std::vector<ReadInfoBookFile> files;
    SQLiteResultSet& rows =
        *db.compileStatement(u"select distinct book_num, split_num, file_type from readinfo")->query();
    for (bool more = rows.moveToFirst(); more; more = rows.moveToNext())
      files.push_back({rows.getString(0), rows.getString(1), rows.getString(2)});
    const bool read = rows.getLastCode() == SQLITE_DONE;
    rows.close();
    if (!read) return std::nullopt;
    return files;
  });
}

// Does not look at deleted_yn, so a row marked deleted is found by its id as well; the caller has
// to check the flag.
FW::RefPtr<ReadInfoDTO> ReadInfoDAO::selectReadInfo(int32_t id) {
  return run([&](SQLiteDatabase& db) {
    return firstOf(selectRows(db, u"select * from readinfo where id = ? ",
                              [&](SQLiteStatement& statement) { Binder(statement).integer(id); }));
  });
}

// Unlike selectByBookFile, this also answers the rows marked deleted.
DTOListPtr<ReadInfoDTO> ReadInfoDAO::selectAllByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                         std::u16string_view fileType) {
  return run([&](SQLiteDatabase& db) {
    return selectRows(db,
                      u"select * from readinfo where book_num = ? and split_num = ? and file_type = ? " + kListOrder,
                      [&](SQLiteStatement& statement) { bindBookFile(statement, bookNum, splitNum, fileType); });
  });
}

// Finds what the store still has to hear of: rows not flagged as uploaded, and all rows marked
// deleted. An uploaded row marked deleted is therefore listed, and an uploaded live one is not. A
// deleted row that was never uploaded is listed too.
DTOListPtr<ReadInfoDTO> ReadInfoDAO::selectUnsentByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                            std::u16string_view fileType) {
  return run([&](SQLiteDatabase& db) {
    return selectRows(db,
                      u"select * from readinfo where book_num = ? and split_num = ? and file_type = ? and "
                      u"(uploaded_yn <> 'Y' or deleted_yn = 'Y') " +
                          kListOrder,
                      [&](SQLiteStatement& statement) { bindBookFile(statement, bookNum, splitNum, fileType); });
  });
}

DTOListPtr<ReadInfoDTO> ReadInfoDAO::selectByBookFileAndType(std::u16string_view bookNum, std::u16string_view splitNum,
                                                             std::u16string_view fileType, int32_t infoType) {
  return run([&](SQLiteDatabase& db) {
    return selectRows(db, kBookFileRows + u"and info_type = ? " + kListOrder, [&](SQLiteStatement& statement) {
      // The type is the fourth placeholder, right after the keys of the book file.
      bindBookFile(statement, bookNum, splitNum, fileType).integer(infoType);
    });
  });
}

DTOListPtr<ReadInfoDTO> ReadInfoDAO::selectBookmarkListByDownloadId(int32_t downloadId) {
  return run([&](SQLiteDatabase& db) {
    return selectRows(db, kDownloadRows + u"and info_type = ? " + kListOrder, [&](SQLiteStatement& statement) {
      Binder(statement).integer(downloadId).integer(ReadInfoDTO::kBookmark);
    });
  });
}

DTOListPtr<ReadInfoDTO> ReadInfoDAO::selectBookmarkListByBookFile(std::u16string_view bookNum,
                                                                  std::u16string_view splitNum,
                                                                  std::u16string_view fileType) {
  return selectByBookFileAndType(bookNum, splitNum, fileType, ReadInfoDTO::kBookmark);
}

// Highlights and memos are answered together, as the two kinds of note that hold a range; the rows
// are sorted by type and then by id.
DTOListPtr<ReadInfoDTO> ReadInfoDAO::selectHighlightsByDownloadId(int32_t downloadId) {
  return run([&](SQLiteDatabase& db) {
    return selectRows(db, kDownloadRows + u"and info_type in (?,?) " + kListOrder, [&](SQLiteStatement& statement) {
      Binder(statement).integer(downloadId).integer(ReadInfoDTO::kHighlight).integer(ReadInfoDTO::kMemo);
    });
  });
}

DTOListPtr<ReadInfoDTO> ReadInfoDAO::selectHighlightsByBookFile(std::u16string_view bookNum,
                                                                std::u16string_view splitNum,
                                                                std::u16string_view fileType) {
  return run([&](SQLiteDatabase& db) {
    return selectRows(db, kBookFileRows + u"and info_type in (?,?) " + kListOrder, [&](SQLiteStatement& statement) {
      bindBookFile(statement, bookNum, splitNum, fileType).integer(ReadInfoDTO::kHighlight).integer(ReadInfoDTO::kMemo);
    });
  });
}

// Answers null both when the download has no place and when the read failed.
FW::RefPtr<ReadInfoDTO> ReadInfoDAO::selectPositionByDownloadId(int32_t downloadId) {
  return run([&](SQLiteDatabase& db) {
    return firstOf(selectRows(db, kDownloadRows + u"and info_type = ? " + kNewestRow, [&](SQLiteStatement& statement) {
      Binder(statement).integer(downloadId).integer(ReadInfoDTO::kPosition);
    }));
  });
}

// Answers the reading places of the file and no bookmarks, whatever the name suggests; those come
// from selectBookmarkListByBookFile.
DTOListPtr<ReadInfoDTO> ReadInfoDAO::selectBookmarksByBookFile(std::u16string_view bookNum,
                                                               std::u16string_view splitNum,
                                                               std::u16string_view fileType) {
  // The place first: a file holding two places has the newer first.
  return run([&](SQLiteDatabase& db) {
    return selectRows(db, kBookFileRows + u"and info_type = ? " + kNewestFirst, [&](SQLiteStatement& statement) {
      bindBookFile(statement, bookNum, splitNum, fileType).integer(ReadInfoDTO::kPosition);
    });
  });
}

// Turns a failed read into the same null as a missing place. A caller that would store a first
// place on null should use findPositionByBookFile, which keeps the two apart.
FW::RefPtr<ReadInfoDTO> ReadInfoDAO::selectPositionByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                              std::u16string_view fileType) {
  return findPositionByBookFile(bookNum, splitNum, fileType).value_or(FW::RefPtr<ReadInfoDTO>());
}

std::optional<FW::RefPtr<ReadInfoDTO>> ReadInfoDAO::findPositionByBookFile(std::u16string_view bookNum,
                                                                           std::u16string_view splitNum,
                                                                           std::u16string_view fileType) {
  return run([&](SQLiteDatabase& db) {
    auto found = lookUp([&] {
      return selectRows(db, kBookFileRows + u"and info_type = ? " + kNewestRow, [&](SQLiteStatement& statement) {
        bindBookFile(statement, bookNum, splitNum, fileType).integer(ReadInfoDTO::kPosition);
      });
    });
    // Learned after any read that worked, even one that found no place, while the file is open
    // anyway.
    if (found) learnTheOrder(db);
    return found;
  });
}

namespace {

NoteSpan spanOf(const ReadInfoDTO& row) {
  return {row.getId(), row.getInfoType(), row.getContent(), row.getMarkPosition(), row.getMarkPositionEnd()};
}

// The longest range a highlight or memo of the record's content file
// spans (0 when none does), marked deleted or not: a note that holds a
// place starts at most that far before it.  Read by the index on the
// length; nothing when the file could not be read.
std::optional<int64_t> longestRange(SQLiteDatabase& db, const ReadInfoDTO& record) {
  // Asks for one type at a time, so that all leading columns of the length index are fixed and the
  // largest length can be read from its end. SQLite's max of two values is null when either is
  // null, hence the 0 for a type without rows: a longest highlight of 40 and no memo give 40.
  const auto longestOf = [](std::u16string_view type) {
    return u"ifnull((select max(mark_position_end - mark_position) from readinfo where book_num = ?1 and split_num = "
           u"?2 and file_type = ?3 and info_type = " +
           std::u16string(type) + u" and content = ?6), 0)";
  };
  SQLiteStatement* statement = db.compileStatement(u"select max(" + longestOf(u"?4") + u", " + longestOf(u"?5") + u")");
  // The placeholders are numbered, so each key is bound once although both inner selects use it.
  Binder(*statement)
      .text(record.getBookNum())
      .text(record.getSplitNum())
      .text(record.getFileType())
      .integer(ReadInfoDTO::kHighlight)
      .integer(ReadInfoDTO::kMemo)
      .text(record.getContent());
  SQLiteResultSet& rows = *statement->query();
  std::optional<int64_t> longest;
  // Ranges whose end lies before their start have a negative length, and if both types hold only
  // such ranges the result is raised to 0.
  if (rows.moveToFirst()) longest = std::max<int64_t>(rows.getInt64(0), 0);
  rows.reset();
  rows.close();
  return longest;
}

// Drops the difference between a failed look-up and an empty one, so the two find methods below
// answer null for both.
FW::RefPtr<ReadInfoDTO> firstFound(std::optional<DTOList<ReadInfoDTO>> rows) {
  return rows && !rows->empty() ? std::move(rows->front()) : FW::RefPtr<ReadInfoDTO>();
}

}  // namespace

// Asks as a bookmark whatever type the record has, and answers the covered bookmark with the
// lowest id.
FW::RefPtr<ReadInfoDTO> ReadInfoDAO::findMarkAt(const ReadInfoDTO& record) {
  return firstFound(lookUpCoveredNotes(record, ReadInfoDTO::kBookmark));
}

// Asks as a highlight, which covers memos as well, so the row answered can be of either type.
FW::RefPtr<ReadInfoDTO> ReadInfoDAO::findOverlappingHighlight(const ReadInfoDTO& record) {
  return firstFound(lookUpCoveredNotes(record, ReadInfoDTO::kHighlight));
}

// Works in two stages. The SQL gathers every row that could be covered and may gather too many;
// changeCoversNote then decides. The select must therefore never be narrower than the rule, and a
// change to the rule has to be carried over here. The type comes from asType and not from the
// record.
std::optional<DTOList<ReadInfoDTO>> ReadInfoDAO::lookUpCoveredNotes(const ReadInfoDTO& record, int32_t asType) {
  const bool bookmark = asType == ReadInfoDTO::kBookmark;
  // Other types, such as a place, cover nothing, and this is answered without opening the file.
  if (!bookmark && asType != ReadInfoDTO::kHighlight && asType != ReadInfoDTO::kMemo) return DTOList<ReadInfoDTO>();
  // For a highlight or memo the content is always compared, even an empty one, just as the rule
  // does.
  const bool byContent = !bookmark || !record.getContent().empty();
  const int64_t start = record.getMarkPosition(), end = record.getMarkPositionEnd();
  forgetSQLiteFailure();
  DTOListPtr<ReadInfoDTO> rows = run([&](SQLiteDatabase& db) -> DTOListPtr<ReadInfoDTO> {
    // Only the family's rows of the content file (any content file for a
    // bookmark change without one) that the rule can name are read, found
    // by their places, so that a look-up costs the same in a book of many
    // notes: a bookmark's at its place or in its range, a highlight's or
    // memo's from the longest range before the change up to its end; and
    // those whose place the rule reads as 0 or as a range turned round
    // (none stored, an end before the start).  In row order; the rule then
    // keeps those covered.
    std::u16string family =
        u"select * from readinfo where book_num = ?1 and split_num = ?2 and file_type = ?3 and deleted_yn ='N' and "
        u"info_type in (?4,?5) ";
    if (byContent) family += u"and content = ?6 ";
    int64_t from = start, to = start;
    std::vector<std::u16string_view> odd;
    if (bookmark) {
      // The rule leaves the end itself out while "between" includes it, so a range 100 to 200 is
      // read as 100 to 199.
      if (end != 0) to = end - 1;
      odd = {u"mark_position is null"};
    } else {
      const std::optional<int64_t> longest = longestRange(db, record);
      // The failure noted by this read is still there after run, where it turns the missing list
      // into no answer.
      if (!longest) return nullptr;
      // For a change 500 to 520 and a longest range of 80, starts from 420 to 520 are read. A note
      // starting at 410 could reach 490 at most and so cannot hold 500. Smaller and larger are
      // taken because the end may lie before the start.
      from = std::min(start, end) - *longest;
      to = std::max(start, end);
      // The place of such a row says nothing about whether the rule takes it. A note from 600 to
      // 400 is covered by a change 500 to 520, as it starts after 500 and its end is not past 520,
      // yet its start lies outside the places read.
      odd = {u"mark_position_end - mark_position < 0", u"mark_position_end - mark_position is null"};
    }
    std::u16string sql = family + u"and mark_position between ?7 and ?8 ";
    // Each arm is a select of its own, which lets SQLite pick an index for each, and "union" drops
    // a row that two arms both find. The numbered placeholders are shared by all arms and so are
    // bound only once.
    for (const std::u16string_view arm : odd) sql += u"union " + family + u"and " + std::u16string(arm) + u" ";
    // This order decides more than looks: the find methods take the first covered row, and
    // namedAmongCovered falls back to it.
    sql += u"order by id";
    return selectRows(db, sql, [&](SQLiteStatement& statement) {
      Binder binder = bindBookFile(statement, record.getBookNum(), record.getSplitNum(), record.getFileType());
      // The family has two type placeholders, so a bookmark fills both with the same type and the
      // later numbers stay the same for either kind.
      if (bookmark)
        binder.integer(ReadInfoDTO::kBookmark).integer(ReadInfoDTO::kBookmark);
      else
        binder.integer(ReadInfoDTO::kHighlight).integer(ReadInfoDTO::kMemo);
      // The content is bound even where the SQL leaves ?6 out, because the range after it has the
      // fixed numbers 7 and 8.
      binder.text(record.getContent()).integer(from).integer(to);
    });
  });
  if (!rows && lastSQLiteFailure() != SQLiteFailure::None) return std::nullopt;
  DTOList<ReadInfoDTO> covered;
  if (!rows) return covered;
  NoteSpan change = spanOf(record);
  // The rule has to see the type asked for, or findMarkAt would judge a highlight record by the
  // rule for ranges.
  change.infoType = asType;
  for (FW::RefPtr<ReadInfoDTO>& row : *rows)
    if (changeCoversNote(change, spanOf(*row))) covered.push_back(std::move(row));
  return covered;
}

std::optional<DTOList<ReadInfoDTO>> ReadInfoDAO::lookUpNamedNotes(const ReadInfoDTO& record) {
  std::optional<DTOList<ReadInfoDTO>> covered = lookUpCoveredNotes(record, record.getInfoType());
  if (!covered) return std::nullopt;
  std::vector<NoteSpan> spans;
  spans.reserve(covered->size());
  for (const FW::RefPtr<ReadInfoDTO>& row : *covered) spans.push_back(spanOf(*row));
  DTOList<ReadInfoDTO> named;
  // The spans were made in the order of the covered rows, so an index into one fits the other.
  for (const size_t at : namedAmongCovered(spanOf(record), spans)) named.push_back((*covered)[at]);
  return named;
}

// Takes the live notes of every type: the filter is empty, and so nothing is bound after the keys.
NoteList ReadInfoDAO::selectNoteListByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                               std::u16string_view fileType) {
  return run([&](SQLiteDatabase& db) {
    return learnedFrom(db, selectNotes(db, bookNum, splitNum, fileType, u"", [](Binder&) {}));
  });
}

NoteList ReadInfoDAO::selectBookmarkNoteListByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                       std::u16string_view fileType) {
  return run([&](SQLiteDatabase& db) {
    return learnedFrom(db, selectNotes(db, bookNum, splitNum, fileType, u"and info_type = ? ",
                                       [](Binder& binder) { binder.integer(ReadInfoDTO::kBookmark); }));
  });
}

NoteList ReadInfoDAO::selectBookmarkNoteListInContents(std::u16string_view bookNum, std::u16string_view splitNum,
                                                       std::u16string_view fileType,
                                                       std::span<const std::u16string_view> contents) {
  // The filter below starts with one placeholder for the first content, so the list must have at
  // least one. None asked for gives an empty list without reading the file.
  if (contents.empty()) return {};
  std::u16string filter = u"and info_type = ? and content in (?";
  // Adds one placeholder for each further content, so three contents give "in (?, ?, ?)".
  for (std::size_t more = 1; more < contents.size(); ++more) filter += u", ?";
  filter += u") ";
  return run([&](SQLiteDatabase& db) {
    return learnedFrom(db, selectNotes(db, bookNum, splitNum, fileType, filter, [&](Binder& binder) {
                         binder.integer(ReadInfoDTO::kBookmark);
                         // One value for each placeholder, after the type. With three contents the
                         // statement has seven values in all: three keys, the type and the
                         // contents.
                         for (std::u16string_view content : contents) binder.text(content);
                       }));
  });
}
