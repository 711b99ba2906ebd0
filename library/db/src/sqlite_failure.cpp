// The cause of the last failed SQLite call on a thread, as sqlite.h tells it.
#include <sqlite3.h>

#include <cerrno>

#include "db/sqlite.h"

namespace {

struct Failure {
  int code = SQLITE_OK;
  int systemErrno = 0;
};

thread_local Failure lastFailure;

}  // namespace

void noteSQLiteFailure(int code, int systemErrno) { lastFailure = {code, systemErrno}; }

void forgetSQLiteFailure() { lastFailure = {}; }

SQLiteFailureNote currentSQLiteFailure() { return {lastFailure.code, lastFailure.systemErrno}; }

void restoreSQLiteFailure(SQLiteFailureNote note) { lastFailure = {note.code, note.systemErrno}; }

SQLiteFailure lastSQLiteFailure() {
  const auto [code, systemErrno] = lastFailure;
  if (code == SQLITE_OK) return SQLiteFailure::None;
  // A lock another connection holds; the errno beside it is the lock
  // call's (EACCES, EAGAIN), which says nothing of the disk.
  if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) return SQLiteFailure::Busy;
  // SQLite calls a write the disk refused SQLITE_FULL only for ENOSPC; a
  // quota or a file size limit reached is the same to the person.
  if (code == SQLITE_FULL || systemErrno == ENOSPC || systemErrno == EDQUOT || systemErrno == EFBIG)
    return SQLiteFailure::FullDisk;
  if ((code & 0xFF) == SQLITE_READONLY || (code & 0xFF) == SQLITE_PERM || systemErrno == EROFS ||
      systemErrno == EACCES || systemErrno == EPERM)
    return SQLiteFailure::NotWritable;
  if ((code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB) return SQLiteFailure::Damaged;
  return SQLiteFailure::Other;
}
