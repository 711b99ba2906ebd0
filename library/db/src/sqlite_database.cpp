// One SQLite connection: opening with the busy time-out and the "strcmp"
// collation, the compiled statements that `close` finalizes, and checked
// write or exclusive transactions with savepoints for nested ones.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>

#include "db/sqlite.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/user_files.h"

namespace {

// Copies a text SQLite hands over (possibly unaligned) into aligned storage:
// `shortBuffer` when it fits, which holds nearly every title and name, so
// sorting a long list does not allocate once per comparison.
std::u16string_view alignedText(const void* bytes, int byteCount, std::span<char16_t> shortBuffer,
                                std::u16string& longBuffer) {
  const size_t units = static_cast<size_t>(byteCount) / 2;
  char16_t* target = shortBuffer.data();
  if (units > shortBuffer.size()) {
    longBuffer.resize(units);
    target = longBuffer.data();
  }
  if (units > 0) std::memcpy(target, bytes, units * 2);
  return {target, units};
}

// Sort texts the way the shelf always has: only A–Z and a–z have case, every
// other character (Hangul included) compares by its UTF-16 code unit.
int compareStrcmp(void*, int leftBytes, const void* left, int rightBytes, const void* right) {
  std::array<char16_t, 128> shortLeft, shortRight;
  std::u16string longLeft, longRight;
  const int order = lumeno::compareIgnoreCase(alignedText(left, leftBytes, shortLeft, longLeft),
                                              alignedText(right, rightBytes, shortRight, longRight));
  return (order > 0) - (order < 0);
}

// The library holds the member's purchases and reading notes: its file is
// the user's alone, like the settings file.  SQLite would create it 0644
// (and gives its journals the file's own mode), so the file is made 0600
// first, and an older file readable by others is closed to them.
//
// The file is opened without following a symbolic link planted under its
// name; false for such a link, which is then not opened at all.  (SQLite's
// own no-follow flag refuses a link anywhere in the path, a home folder
// on another disk included, so it is not used.)
//
// Only a regular file is opened: a named pipe put in its place would hold
// the open (and the program) until something wrote into it, so it is
// looked at without waiting and refused.
bool keepFileToTheUser(const std::u16string& path) {
  const int fd = lumeno::openUserFileForWriting(lumeno::toNativePath(path), O_WRONLY | O_CREAT | O_NONBLOCK, 0600);
  if (fd < 0) return errno != ELOOP && errno != ENXIO;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular && (info.st_mode & 077) != 0) ::fchmod(fd, info.st_mode & 0700);
  ::close(fd);
  if (!regular) errno = ENODEV;  // what the open left there says nothing of a pipe
  return regular;
}

}  // namespace

FW::RefPtr<SQLiteDatabase> SQLiteDatabase::create(std::u16string path) {
  return FW::RefPtr<SQLiteDatabase>::adopt(new SQLiteDatabase(std::move(path)));
}

SQLiteDatabase::~SQLiteDatabase() { close(); }

bool SQLiteDatabase::open() {
  if (handle_) return true;
  sqlite3* handle = nullptr;
  if (path_ != u":memory:" && !path_.empty() && !keepFileToTheUser(path_)) {
    noteSQLiteFailure(SQLITE_CANTOPEN, errno);
    return false;
  }
  if (const int code = sqlite3_open16(path_.c_str(), &handle); code != SQLITE_OK) {
    noteSQLiteFailure(code, handle ? sqlite3_system_errno(handle) : 0);
    sqlite3_close(handle);
    return false;
  }
  busyTimeoutMs_ = BusyWait::current(handle);
  busyWaitEndable_ = BusyWait::endable();
  BusyWait::set(handle, busyTimeoutMs_);
  sqlite3_create_collation16(handle, u"strcmp", SQLITE_UTF16, nullptr, compareStrcmp);
  handle_ = handle;
  cacheSized_ = false;
  sizeCache();
  return true;
}

// A connection held open for a list view reads the whole library again at
// each filter, sort or search: SQLite's default 2 MiB page cache is smaller
// than a large library's file, so every such read would fetch the file's
// pages again through the kernel.  The cache grows only with the pages
// read, and goes with the connection.  The pragma reads the file's schema,
// so on a held file it would wait as a statement does, at every open and
// again at every operation until it got through: it never waits, and a
// held file leaves it to the next operation, the wait to the statements
// that need the file.
void SQLiteDatabase::sizeCache() {
  if (cacheSized_ || !handle_) return;
  sqlite3_busy_timeout(handle_, 0);
  const int code = sqlite3_exec(handle_, "pragma cache_size = -65536", nullptr, nullptr, nullptr);
  BusyWait::set(handle_, busyTimeoutMs_);
  if (code == SQLITE_OK) BusyWait::noteFree(handle_);
  cacheSized_ = code == SQLITE_OK;
}

void SQLiteDatabase::applyBusyWait() {
  applyStatementWait();
  sizeCache();
}

void SQLiteDatabase::applyStatementWait() {
  if (!handle_) return;
  const int wait = BusyWait::current(handle_);
  const bool endable = BusyWait::endable();
  if (wait != busyTimeoutMs_ || endable != busyWaitEndable_) {
    busyTimeoutMs_ = wait;
    busyWaitEndable_ = endable;
    BusyWait::set(handle_, wait);
  }
}

void SQLiteDatabase::close() {
  for (auto& [sql, statement] : statements_) statement->close();
  statements_.clear();
  if (handle_) sqlite3_close(handle_);
  handle_ = nullptr;
  transactions_.clear();
  transactionBroken_ = false;
}

void SQLiteDatabase::resetStatements() {
  if (!handle_) return;
  for (sqlite3_stmt* statement = sqlite3_next_stmt(handle_, nullptr); statement;
       statement = sqlite3_next_stmt(handle_, statement))
    if (sqlite3_stmt_busy(statement)) sqlite3_reset(statement);
}

bool SQLiteDatabase::execSQL(std::u16string_view sql) {
  auto statement = SQLiteStatement::create(this, sql);
  const bool completed = statement->execute();
  statement->close();
  return completed;
}

SQLiteStatement* SQLiteDatabase::compileStatement(std::u16string_view sql) {
  auto kept = statements_.find(sql);
  if (kept != statements_.end() && kept->second->isPrepared()) {
    kept->second->clearBindings();
    return kept->second.get();
  }
  // New, or closed by its last user: compiled afresh.
  auto statement = SQLiteStatement::create(this, sql);
  if (kept != statements_.end()) {
    kept->second = statement;
  } else {
    statements_.emplace(std::u16string(sql), statement);
  }
  return statement.get();
}

SQLiteResultSet* SQLiteDatabase::rawQuery(std::u16string_view sql) { return compileStatement(sql)->query(); }

bool SQLiteDatabase::beginTransaction(Lock lock) {
  const std::u16string_view begin = lock == Lock::Exclusive ? u"BEGIN EXCLUSIVE;" : u"BEGIN IMMEDIATE;";
  if (!execSQL(transactions_.empty() ? begin : u"SAVEPOINT nested;")) return false;
  transactions_.push_back(false);
  return true;
}

void SQLiteDatabase::setTransactionSuccessful() {
  if (!transactions_.empty()) transactions_.back() = true;
}

bool SQLiteDatabase::endTransaction() {
  if (transactions_.empty()) return false;
  const bool successful = transactions_.back() && !transactionBroken_;
  transactions_.pop_back();
  if (!transactions_.empty()) {
    // Nested: releasing keeps its changes inside the outer transaction;
    // rolling back to the savepoint undoes only them.
    if (successful && execSQL(u"RELEASE nested;")) return true;
    execSQL(u"ROLLBACK TO nested;");
    execSQL(u"RELEASE nested;");
    return false;
  }
  bool committed = false;
  transactionBroken_ = false;
  if (successful) committed = execSQL(u"COMMIT;");
  // A commit that failed leaves the transaction open; it must not linger.
  if (!committed && !sqlite3_get_autocommit(handle_)) execSQL(u"ROLLBACK;");
  return committed;
}

void SQLiteDatabase::noteFailedStep(int code) {
  if (!transactions_.empty() && (code & 0xFF) != SQLITE_CONSTRAINT) transactionBroken_ = true;
}

int SQLiteDatabase::getErrorCode() const { return handle_ ? sqlite3_errcode(handle_) : SQLITE_MISUSE; }

std::u16string SQLiteDatabase::getErrorText() const {
  if (!handle_) return u"database is not open";
  return static_cast<const char16_t*>(sqlite3_errmsg16(handle_));
}
