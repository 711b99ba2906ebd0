// A database file held by another program, as a backup, a synchronisation
// or the sqlite3 tool holds it: a real sqlite3 process that opens the file,
// begins a transaction (a read: others read, and wait to write until it
// ends; IMMEDIATE: other programs still read it; EXCLUSIVE: nobody reads it
// either) and keeps it open until `release`.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace lumeno::testing {

class HeldSqliteFile {
 public:
  enum class Hold { Read, Immediate, Exclusive };
  // Starts the holder and waits until it holds the file; `held()` tells
  // whether it does.
  HeldSqliteFile(const std::filesystem::path& file, Hold hold);
  ~HeldSqliteFile();
  HeldSqliteFile(const HeldSqliteFile&) = delete;
  HeldSqliteFile& operator=(const HeldSqliteFile&) = delete;

  bool held() const { return held_; }
  // Ends the transaction (rolled back: the holder changes nothing) and the
  // holder; the file is free afterwards.
  void release();

 private:
  // Sends a line to the holder, and reads its output until `marker` comes.
  bool say(const std::string& line);
  bool readUntil(const std::string& marker);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool held_ = false;
};

}  // namespace lumeno::testing
