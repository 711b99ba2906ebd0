// Helpers for the library database tests: database paths in a scratch
// folder, and a connection of the test's own to look into a file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "db/schema.h"
#include "db/sqlite.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace dbtest {

// A path in the scratch folder whose name tries the characters that would
// break SQL or a LIKE pattern if they were pasted.
inline std::u16string databasePath(const lumeno::testing::ScratchFolder& scratch,
                                   std::u16string_view name = u"it's 100%_책.db") {
  return lumeno::fromNativePath(scratch.path()) + u"/" + std::u16string(name);
}

// Reads and changes a file through a connection of its own.
struct Inspect {
  explicit Inspect(const std::u16string& path) : db(SQLiteDatabase::create(path)) { db->open(); }
  ~Inspect() { db->close(); }
  int32_t number(std::u16string_view sql) {
    SQLiteStatement* statement = db->compileStatement(sql);
    const int32_t value = statement->simpleQueryForLong();
    statement->close();  // ends its read, so the file's writers need not wait
    return value;
  }
  // The first column of the first row as text ("" for none or NULL).
  std::u16string text(std::u16string_view sql) {
    SQLiteResultSet* rows = db->rawQuery(sql);
    std::u16string value = rows->moveToFirst() ? rows->getString(0) : std::u16string();
    rows->close();
    return value;
  }
  void exec(std::u16string_view sql) { ASSERT_TRUE(db->execSQL(sql)) << lumeno::utf16ToUtf8(sql); }
  int32_t version() { return schema::storedVersion(*db); }
  int32_t versionRows() { return number(u"select count(*) from help_metatable"); }
  bool has(std::u16string_view name) { return schema::hasSchemaObject(*db, name); }
  FW::RefPtr<SQLiteDatabase> db;
};

}  // namespace dbtest
