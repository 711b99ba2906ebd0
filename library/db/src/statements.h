// Statement helpers shared by the data-access classes: run one bound
// statement, read a bound query into a list, take the first record of a
// list, and run one statement per item inside one transaction.
#pragma once

#include <string_view>
#include <utility>

#include "db/dto_list.h"
#include "db/sqlite.h"

namespace statements {

// Prepares `sql`, lets `bind(statement)` bind its values, runs it once.
bool executeOne(SQLiteDatabase& db, std::u16string_view sql, auto&& bind) {
  SQLiteStatement* statement = db.compileStatement(sql);
  bind(*statement);
  return statement->execute();
}

// Prepares `sql`, binds, and reads every row with `readRow(row)`.
template <class T>
DTOListPtr<T> selectList(SQLiteDatabase& db, std::u16string_view sql, auto&& bind, auto&& readRow) {
  SQLiteStatement* statement = db.compileStatement(sql);
  bind(*statement);
  return readList<T>(*statement->query(), std::forward<decltype(readRow)>(readRow));
}

template <class T>
FW::RefPtr<T> firstOf(DTOListPtr<T> rows) {
  return rows ? rows->front() : FW::RefPtr<T>();
}

// Runs `each(statement, item)` for every item in one transaction that commits
// only when every statement succeeded.
template <class Items, class Each>
bool inOneTransaction(SQLiteDatabase& db, std::u16string_view sql, const Items& items, Each&& each) {
  if (!db.beginTransaction()) return false;
  SQLiteStatement* statement = db.compileStatement(sql);
  bool allDone = true;
  for (const auto& item : items) {
    statement->clearBindings();
    if (!each(*statement, item)) {
      allDone = false;
      break;
    }
  }
  if (allDone) db.setTransactionSuccessful();
  return db.endTransaction();
}

// Inserts every record in one transaction, `bindAndInsert(statement,
// record)` answering the new id (−1 on failure).  When the batch is not
// committed the rows do not exist, so every record's id goes back to −1.
template <class Records, class BindAndInsert, class SetId>
bool insertAll(SQLiteDatabase& db, std::u16string_view sql, const Records& records, BindAndInsert&& bindAndInsert,
               SetId&& setId) {
  const bool committed = inOneTransaction(db, sql, records, [&](SQLiteStatement& statement, const auto& record) {
    const int32_t id = bindAndInsert(statement, *record);
    setId(*record, id);
    return id != -1;
  });
  if (!committed) {
    for (const auto& record : records) setId(*record, -1);
  }
  return committed;
}

}  // namespace statements
