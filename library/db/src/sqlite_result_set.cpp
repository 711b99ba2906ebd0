// A forward cursor over a statement's rows, read by column position or name.
#include <sqlite3.h>

#include "db/sqlite.h"

FW::RefPtr<SQLiteResultSet> SQLiteResultSet::create(SQLiteStatement* statement) {
  return FW::RefPtr<SQLiteResultSet>::adopt(new SQLiteResultSet(statement));
}

SQLiteResultSet::SQLiteResultSet(SQLiteStatement* statement) : statement_(statement) {
  // Column names are read from SQLite only when asked for: a cursor is made
  // per query, and most readers go by position.
  sqlite3_stmt* prepared = handle();
  if (prepared) columnCount_ = sqlite3_column_count(prepared);
}

sqlite3_stmt* SQLiteResultSet::handle() const { return statement_ ? statement_->handle() : nullptr; }

bool SQLiteResultSet::step() {
  // The first step takes the file's read lock; the rows after it wait for nothing.
  if (position_ == -1 && handle() && statement_->database_->isOpen()) statement_->database_->applyStatementWait();
  const int code = handle() ? sqlite3_step(handle()) : SQLITE_MISUSE;
  if (handle() && statement_->database_->isOpen()) {
    sqlite3* db = statement_->database_->handle();
    BusyWait::noteStepOutcome(db, code);
    // A read that failed is a failure of this thread's call, as a step's is
    // (a statement that did not prepare has told its own).
    if (code != SQLITE_ROW && code != SQLITE_DONE) noteSQLiteFailure(code, sqlite3_system_errno(db));
  }
  if (code == SQLITE_ROW) {
    ++position_;
    return true;
  }
  lastCode_ = code;
  errorText_ =
      statement_ && statement_->database_->isOpen() ? statement_->database_->getErrorText() : u"statement is closed";
  if (code != SQLITE_DONE && statement_) statement_->database_->noteFailedStep(code);
  return false;
}

bool SQLiteResultSet::moveToFirst() { return position_ == -1 && step(); }

bool SQLiteResultSet::moveToNext() { return step(); }

bool SQLiteResultSet::reset() {
  position_ = -1;
  const int code = handle() ? sqlite3_reset(handle()) : SQLITE_MISUSE;
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return true;
  lastCode_ = code;
  errorText_ = handle() ? statement_->database_->getErrorText() : u"statement is closed";
  return false;
}

int32_t SQLiteResultSet::getInt(int column) const { return handle() ? sqlite3_column_int(handle(), column) : 0; }

int64_t SQLiteResultSet::getInt64(int column) const { return handle() ? sqlite3_column_int64(handle(), column) : 0; }

double SQLiteResultSet::getDouble(int column) const { return handle() ? sqlite3_column_double(handle(), column) : 0.0; }

float SQLiteResultSet::getFloat(int column) const { return static_cast<float>(getDouble(column)); }

std::u16string SQLiteResultSet::getString(int column) const { return std::u16string(getText(column)); }

std::u16string_view SQLiteResultSet::getText(int column) const {
  if (!handle()) return {};
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(handle(), column));
  if (!text) return {};
  return std::u16string_view(text, static_cast<size_t>(sqlite3_column_bytes16(handle(), column)) / 2);
}

int SQLiteResultSet::getColumnIndex(std::u16string_view name) const {
  for (int column = 0; column < columnCount_; ++column) {
    if (getColumnName(column) == name) return column;
  }
  return -1;
}

std::u16string SQLiteResultSet::getColumnName(int column) const {
  if (column < 0 || column >= columnCount_ || !handle()) return {};
  const auto* name = static_cast<const char16_t*>(sqlite3_column_name16(handle(), column));
  return name ? std::u16string(name) : std::u16string();
}

void SQLiteResultSet::close() {
  statement_.clear();
  columnCount_ = 0;
  position_ = -1;
}
