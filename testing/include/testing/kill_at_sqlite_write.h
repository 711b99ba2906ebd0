// Kill tests of database writes: a program whose one source file includes
// this (and that is built with its symbols exported) puts its own
// `sqlite3_step` in front of SQLite's and kills itself just before its n-th
// write statement, so the kill point is exact.
#pragma once

#include <dlfcn.h>
#include <signal.h>
#include <sqlite3.h>

namespace lumeno::testing {
// Write statements left before the process kills itself; 0 never.
inline long sqliteWritesBeforeKill = 0;
}  // namespace lumeno::testing

extern "C" __attribute__((visibility("default"))) int sqlite3_step(sqlite3_stmt* statement) {
  using Step = int (*)(sqlite3_stmt*);
  static const Step real = reinterpret_cast<Step>(dlsym(RTLD_NEXT, "sqlite3_step"));
  long& left = lumeno::testing::sqliteWritesBeforeKill;
  if (left > 0 && !sqlite3_stmt_readonly(statement) && --left == 0) raise(SIGKILL);
  return real(statement);
}
