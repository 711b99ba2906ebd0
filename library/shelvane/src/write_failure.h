// What the table's lastWriteFailure tells of a library write that failed:
// the cause SQLite left for the person to act on.
#pragma once

#include "db/sqlite.h"
#include "shelvane/shelvane.h"

namespace lumeno::shelvane {

// A write refused without a failing call is no disk's fault either: it is
// told as any other cause.
inline int writeFailureOf(SQLiteFailure failure) {
  switch (failure) {
    case SQLiteFailure::FullDisk:
      return SHELVANE_WRITE_DISK_FULL;
    case SQLiteFailure::NotWritable:
      return SHELVANE_WRITE_NOT_WRITABLE;
    case SQLiteFailure::Busy:
      return SHELVANE_WRITE_BUSY;
    default:
      return SHELVANE_WRITE_FAILED;
  }
}

}  // namespace lumeno::shelvane
