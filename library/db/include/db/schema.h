// Schema versions: the table help_metatable holds the version a database
// file is at, and `bringToVersion` creates or upgrades the file's schema in
// one exclusive transaction with the version write.  Also small helpers the
// schema hooks use to stay repeatable.
#pragma once

#include <string_view>

class SQLiteDatabase;

namespace schema {

using CreateHook = bool (*)(SQLiteDatabase&);
using UpgradeHook = bool (*)(SQLiteDatabase&, int storedVersion, int expectedVersion);

// The version stored in the file: 0 for a new file, an empty version table
// or a NULL in its row.  −1 when it cannot be read.
int storedVersion(SQLiteDatabase& db);

// Brings the open database to `expected`: a version of 0 runs `create` and
// writes the version (repairing a NULL row in place); a lower version runs
// `upgrade` and writes the version; an equal or higher one changes nothing.
// True when the file is at `expected` or higher afterwards.
bool bringToVersion(SQLiteDatabase& db, int expected, CreateHook create, UpgradeHook upgrade);

// True when a table, index or other schema object of that name exists.
bool hasSchemaObject(SQLiteDatabase& db, std::u16string_view name);
// True when the table has a column of that name.
bool hasColumn(SQLiteDatabase& db, std::u16string_view table, std::u16string_view column);
// Runs `ddl` unless an object named `name` exists already.
bool createUnlessPresent(SQLiteDatabase& db, std::u16string_view name, std::u16string_view ddl);

}  // namespace schema
