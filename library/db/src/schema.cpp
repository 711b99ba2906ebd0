// Schema versions kept in help_metatable, and the one transaction in which a
// file's schema is created or upgraded together with its version row.
#include "db/schema.h"

#include <sqlite3.h>

#include "db/sqlite.h"

namespace schema {
namespace {

// Reads the version row: whether a row exists, and its value (NULL as 0).
struct VersionRow {
  bool readable = false;
  bool present = false;
  int version = 0;
};

VersionRow readVersionRow(SQLiteDatabase& db) {
  VersionRow row;
  SQLiteStatement* statement = db.compileStatement(u"select ifnull(version, 0) from help_metatable;");
  SQLiteResultSet* rows = statement->query();
  if (rows->moveToFirst()) {
    row.readable = row.present = true;
    row.version = rows->getInt(0);
  } else {
    row.readable = statement->isPrepared() && rows->getLastCode() == SQLITE_DONE;
  }
  statement->close();
  return row;
}

bool writeVersion(SQLiteDatabase& db, const VersionRow& row, int version) {
  // A row that holds NULL is repaired in place, so the file does not gain
  // another row and look new again on every start.
  SQLiteStatement* statement = db.compileStatement(row.present ? u"update help_metatable set version = ?;"
                                                               : u"insert into help_metatable values (?);");
  statement->bindLong(1, version);
  const bool written = statement->execute();
  statement->close();
  return written;
}

}  // namespace

int storedVersion(SQLiteDatabase& db) {
  const VersionRow row = readVersionRow(db);
  return row.readable ? row.version : -1;
}

bool bringToVersion(SQLiteDatabase& db, int expected, CreateHook create, UpgradeHook upgrade) {
  // A file at its version is only read, without a transaction of its own:
  // another program writing the file meanwhile is neither kept out nor
  // waited for.
  if (hasSchemaObject(db, u"help_metatable")) {
    const VersionRow row = readVersionRow(db);
    if (row.readable && row.version >= expected) return true;
  }
  // Decides the text encoding of a file that has no content yet; on an
  // existing file it changes nothing.  It must come before any table.
  db.execSQL(u"pragma encoding = \"UTF-16le\"");
  if (!db.beginTransaction(SQLiteDatabase::Lock::Exclusive)) return false;
  bool ok = db.execSQL(u"create table if not exists help_metatable (version int);");
  const VersionRow row = ok ? readVersionRow(db) : VersionRow{};
  ok = ok && row.readable;
  if (ok && row.version < expected) {
    ok = row.version == 0 ? create(db) : upgrade(db, row.version, expected);
    ok = ok && writeVersion(db, row, expected);
  }
  if (ok) db.setTransactionSuccessful();
  return db.endTransaction() && ok;
}

bool hasSchemaObject(SQLiteDatabase& db, std::u16string_view name) {
  SQLiteStatement* statement = db.compileStatement(u"select count(*) from sqlite_master where name = ?");
  statement->bindString(1, name);
  const bool present = statement->simpleQueryForLong() > 0;
  statement->close();
  return present;
}

bool hasColumn(SQLiteDatabase& db, std::u16string_view table, std::u16string_view column) {
  SQLiteStatement* statement = db.compileStatement(u"select count(*) from pragma_table_info(?) where name = ?");
  statement->bindString(1, table);
  statement->bindString(2, column);
  const bool present = statement->simpleQueryForLong() > 0;
  statement->close();
  return present;
}

bool createUnlessPresent(SQLiteDatabase& db, std::u16string_view name, std::u16string_view ddl) {
  return hasSchemaObject(db, name) || db.execSQL(ddl);
}

}  // namespace schema
