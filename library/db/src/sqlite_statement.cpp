// One prepared statement: binding, stepping and the results of inserts and
// single-value queries.  A statement that did not prepare fails every call
// with SQLITE_MISUSE instead of reaching SQLite with a null handle.
#include <sqlite3.h>

#include "db/sqlite.h"

FW::RefPtr<SQLiteStatement> SQLiteStatement::create(SQLiteDatabase* database, std::u16string_view sql) {
  return FW::RefPtr<SQLiteStatement>::adopt(new SQLiteStatement(database, sql));
}

// A failure is kept, not thrown: statement_ stays null, and a later bind replaces the first code
// with SQLITE_MISUSE.
SQLiteStatement::SQLiteStatement(SQLiteDatabase* database, std::u16string_view sql) : database_(database) {
  if (!database_->isOpen()) {
    lastCode_ = SQLITE_MISUSE;
    errorText_ = u"database is not open";
    return;
  }
  database_->applyStatementWait();
  // The length is in bytes, two per UTF-16 unit (10 units pass 20), so the view needs no
  // terminating null. Only the first statement of the text is compiled.
  const int code =
      sqlite3_prepare16_v2(database_->handle(), sql.data(), static_cast<int>(sql.size() * 2), &statement_, nullptr);
  BusyWait::noteIfHeld(database_->handle(), code);
  if (code != SQLITE_OK || !statement_) {
    if (code != SQLITE_OK) noteSQLiteFailure(code, sqlite3_system_errno(database_->handle()));
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    keep(code == SQLITE_OK ? SQLITE_MISUSE : code);  // an empty text prepares to nothing
  }
}

SQLiteStatement::~SQLiteStatement() { close(); }

// A success changes the code alone, so errorText_ still tells of the last failure. With no
// statement, SQLITE_MISUSE was set here without a call to SQLite, and the connection's own message
// would be about something else.
void SQLiteStatement::keep(int code) {
  lastCode_ = code;
  if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) return;
  if (!statement_ && code == SQLITE_MISUSE) {
    errorText_ = database_->isOpen() ? u"statement is not prepared" : u"database is not open";
  } else {
    errorText_ = database_->getErrorText();
  }
}

// As in the other binds, index counts from 1, and SQLite refuses a bind between a step and the
// next reset.
void SQLiteStatement::bindLong(int index, int32_t value) {
  keep(statement_ ? sqlite3_bind_int(statement_, index, value) : SQLITE_MISUSE);
}

void SQLiteStatement::bindInt64(int index, int64_t value) {
  keep(statement_ ? sqlite3_bind_int64(statement_, index, value) : SQLITE_MISUSE);
}

void SQLiteStatement::bindFloat(int index, float value) { bindDouble(index, value); }

void SQLiteStatement::bindDouble(int index, double value) {
  keep(statement_ ? sqlite3_bind_double(statement_, index, value) : SQLITE_MISUSE);
}

void SQLiteStatement::bindString(int index, std::u16string_view value) {
  // SQLITE_TRANSIENT: SQLite copies the text, so callers may bind temporaries.
  keep(statement_
           ? sqlite3_bind_text16(statement_, index, value.data(), static_cast<int>(value.size() * 2), SQLITE_TRANSIENT)
           : SQLITE_MISUSE);
}

void SQLiteStatement::bindNull(int index) { keep(statement_ ? sqlite3_bind_null(statement_, index) : SQLITE_MISUSE); }

// The reset comes first because a statement that was stepped takes no new values until then. Its
// result is ignored, since it only repeats the failure of the last step.
void SQLiteStatement::clearBindings() {
  if (!statement_) return;
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

// Does not reset the statement afterwards: a caller that runs it again with new values goes
// through clearBindings(), as inOneTransaction does for each item.
int SQLiteStatement::step() {
  int code = SQLITE_MISUSE;
  if (database_->refusesSteps()) {
    code = SQLITE_ABORT;
  } else if (statement_) {
    database_->applyStatementWait();
    code = sqlite3_step(statement_);
    BusyWait::noteStepOutcome(database_->handle(), code);
    if (code != SQLITE_ROW && code != SQLITE_DONE) noteSQLiteFailure(code, sqlite3_system_errno(database_->handle()));
  }
  keep(code);
  if (code != SQLITE_ROW && code != SQLITE_DONE) database_->noteFailedStep(code);
  return code;
}

bool SQLiteStatement::execute() {
  const int code = step();
  return code == SQLITE_DONE || code == SQLITE_ROW;
}

int32_t SQLiteStatement::executeInsert() {
  if (step() != SQLITE_DONE) return -1;
  sqlite3* connection = database_->handle();
  // An INSERT OR IGNORE that meets a duplicate ends in SQLITE_DONE with no row added; the last
  // rowid would then be that of an earlier insert.
  if (sqlite3_changes(connection) == 0) return -1;
  return static_cast<int32_t>(sqlite3_last_insert_rowid(connection));
}

// A result of 0 can also mean no row, a failed step or a NULL column; lastCode_ tells a failure
// from the rest.
int32_t SQLiteStatement::simpleQueryForLong() {
  if (step() != SQLITE_ROW) return 0;
  return static_cast<int32_t>(sqlite3_column_int64(statement_, 0));
}

// Runs nothing yet: the cursor's first move takes the first step. The cursor is held by resultSet_
// and is closed by the next query() or by close().
SQLiteResultSet* SQLiteStatement::query() {
  if (resultSet_) resultSet_->close();
  resultSet_ = SQLiteResultSet::create(this);
  return resultSet_.get();
}

// The cursor goes first, as it reaches SQLite through this statement's handle. A second close does
// nothing, since finalizing null is harmless.
void SQLiteStatement::close() {
  if (resultSet_) resultSet_->close();
  resultSet_.clear();
  sqlite3_finalize(statement_);
  statement_ = nullptr;
}
