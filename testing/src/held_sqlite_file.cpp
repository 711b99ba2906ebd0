// The sqlite3 process that holds a database file (held_sqlite_file.h).
#include "testing/held_sqlite_file.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "testing/state_wait.h"

namespace lumeno::testing {

HeldSqliteFile::HeldSqliteFile(const std::filesystem::path& file, Hold hold) {
  int toHolder[2], fromHolder[2];
  if (pipe(toHolder) != 0) return;
  if (pipe(fromHolder) != 0) {
    close(toHolder[0]);
    close(toHolder[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toHolder[0], STDIN_FILENO);
    dup2(fromHolder[1], STDOUT_FILENO);
    close(toHolder[1]);
    close(fromHolder[0]);
    execlp("sqlite3", "sqlite3", "-batch", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toHolder[0]);
  close(fromHolder[1]);
  input_ = toHolder[1];
  output_ = fromHolder[0];
  if (pid_ < 0) return;
  // The marker is printed only once the lock is taken (a BEGIN that failed
  // ends the batch with an error, and no marker comes).
  say(".bail on");
  // Another connection reading or writing at this instant only delays the
  // hold: the holder waits for it as long as a test waits for any state.
  say(".timeout " + std::to_string(std::chrono::milliseconds(kStateWaitLimit).count()));
  say(hold == Hold::Exclusive ? "BEGIN EXCLUSIVE;" : hold == Hold::Immediate ? "BEGIN IMMEDIATE;" : "BEGIN;");
  // A deferred transaction keeps the read lock its first read took.
  if (hold == Hold::Read) say("SELECT count(*) FROM sqlite_master;");
  say("SELECT 'holding';");
  held_ = readUntil("holding");
}

HeldSqliteFile::~HeldSqliteFile() { release(); }

void HeldSqliteFile::release() {
  if (pid_ <= 0) return;
  say("ROLLBACK;");
  say(".quit");
  close(input_);
  int status = 0;
  waitpid(pid_, &status, 0);
  close(output_);
  pid_ = -1;
  held_ = false;
}

bool HeldSqliteFile::say(const std::string& line) {
  const std::string text = line + "\n";
  return write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool HeldSqliteFile::readUntil(const std::string& marker) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + kStateWaitLimit;
  while (seen.find(marker) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{output_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[256];
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

}  // namespace lumeno::testing
