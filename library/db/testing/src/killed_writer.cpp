// Programs killed at a chosen point; see killed_writer.h.  The watching
// layer is an SQLite VFS that hands every call to the default one and looks
// only at the writes and reads of the files it watches; the moves of files
// are watched by this program's own `rename`, which stands before the C
// library's and hands every call on to `renameat`.
#include "db_testing/killed_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <thread>

namespace dbtest {
namespace {

// Set by killSqliteAt to the VFS that was the default until then; watchedOpen opens every real
// file through it.
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs watchingVfs;
sqlite3_io_methods watchingMethods;
std::optional<KillPoint> killPoint;

// SQLite sees only base, so it must stay the first member for the casts between the two types to
// hold. The default VFS's own file object lies right behind this struct, in the same block of
// memory.
struct WatchedFile {
  sqlite3_file base;
  sqlite3_file* real;
  bool watched;
  int reads;
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<WatchedFile*>(file)->real; }

// SIGKILL cannot be caught, so no destructor, exit handler or SQLite rollback runs and the files
// stay as they are at this moment.
[[noreturn]] void killNow() {
  ::kill(::getpid(), SIGKILL);
  for (;;) ::pause();
}

int watchedClose(sqlite3_file* file) {
  const int code = real(file)->pMethods->xClose(real(file));
  return code;
}

int watchedRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  auto* watched = reinterpret_cast<WatchedFile*>(file);
  // The conditions are tested left to right, so only reads of a watched file at this kill point
  // count: nine are served, and the tenth ends the process before it reaches the real file.
  if (watched->watched && killPoint == KillPoint::SalvageRead && ++watched->reads == 10) killNow();
  return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int watchedWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  auto* watched = reinterpret_cast<WatchedFile*>(file);
  // Of a 4096-byte page the first 2048 bytes become zeros and the rest keep what they held. The
  // sync comes first because nothing after killNow runs.
  if (watched->watched && killPoint == KillPoint::TornFirstPageOfNotes && offset == 0) {
    const std::string zeros(size_t(amount / 2), '\0');
    real(file)->pMethods->xWrite(real(file), zeros.data(), amount / 2, 0);
    real(file)->pMethods->xSync(real(file), SQLITE_SYNC_NORMAL);
    killNow();
  }
  return real(file)->pMethods->xWrite(real(file), data, amount, offset);
}

int watchedTruncate(sqlite3_file* file, sqlite3_int64 size) { return real(file)->pMethods->xTruncate(real(file), size); }
int watchedSync(sqlite3_file* file, int flags) { return real(file)->pMethods->xSync(real(file), flags); }
int watchedFileSize(sqlite3_file* file, sqlite3_int64* size) {
  return real(file)->pMethods->xFileSize(real(file), size);
}
int watchedLock(sqlite3_file* file, int level) { return real(file)->pMethods->xLock(real(file), level); }
int watchedUnlock(sqlite3_file* file, int level) { return real(file)->pMethods->xUnlock(real(file), level); }
int watchedCheckReservedLock(sqlite3_file* file, int* out) {
  return real(file)->pMethods->xCheckReservedLock(real(file), out);
}
int watchedFileControl(sqlite3_file* file, int op, void* argument) {
  return real(file)->pMethods->xFileControl(real(file), op, argument);
}
int watchedSectorSize(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }
int watchedDeviceCharacteristics(sqlite3_file* file) {
  return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

// Journals are opened with other flags and so are never watched. Outside SalvageRead the name must
// end in the database's own name.
bool watches(std::string_view name, int flags) {
  if (!(flags & SQLITE_OPEN_MAIN_DB)) return false;
  if (killPoint == KillPoint::SalvageRead) return name.find(".damaged-") != std::string_view::npos;
  return name.ends_with("/readinfo.db");
}

int watchedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* watched = reinterpret_cast<WatchedFile*>(file);
  watched->real = reinterpret_cast<sqlite3_file*>(watched + 1);
  // SQLite passes a null name for temporary files, and a string_view must not be made from null.
  watched->watched = name && watches(name, flags);
  watched->reads = 0;
  const int code = realVfs->xOpen(realVfs, name, watched->real, flags, outFlags);
  // Without methods SQLite does not close a file that did not open.
  watched->base.pMethods = code == SQLITE_OK && watched->real->pMethods ? &watchingMethods : nullptr;
  return code;
}

}  // namespace

// Call this before the process opens a database, since a connection keeps the VFS it was opened
// with, and only once: a second call would find the killing VFS as the default and make it forward
// to itself. JournalSetAside needs no VFS, because rename below does the killing.
void killSqliteAt(KillPoint point) {
  killPoint = point;
  if (point == KillPoint::JournalSetAside) return;
  realVfs = sqlite3_vfs_find(nullptr);
  watchingVfs = *realVfs;
  watchingVfs.zName = "killing";
  watchingVfs.pNext = nullptr;
  // Room for both objects: watchedOpen places the real file directly after the WatchedFile.
  watchingVfs.szOsFile = int(sizeof(WatchedFile)) + realVfs->szOsFile;
  watchingVfs.xOpen = watchedOpen;
  // Version 1: the files are in rollback-journal mode, without shared memory.
  watchingMethods = {};
  watchingMethods.iVersion = 1;
  watchingMethods.xClose = watchedClose;
  watchingMethods.xRead = watchedRead;
  watchingMethods.xWrite = watchedWrite;
  watchingMethods.xTruncate = watchedTruncate;
  watchingMethods.xSync = watchedSync;
  watchingMethods.xFileSize = watchedFileSize;
  watchingMethods.xLock = watchedLock;
  watchingMethods.xUnlock = watchedUnlock;
  watchingMethods.xCheckReservedLock = watchedCheckReservedLock;
  watchingMethods.xFileControl = watchedFileControl;
  watchingMethods.xSectorSize = watchedSectorSize;
  watchingMethods.xDeviceCharacteristics = watchedDeviceCharacteristics;
  // The 1 makes this the default VFS, so code that names no VFS opens its files through it.
  sqlite3_vfs_register(&watchingVfs, 1);
}

}  // namespace dbtest

extern "C" int rename(const char* from, const char* to) noexcept {
  using dbtest::KillPoint;
  // The kill comes before the move, so the journal is still under its old name afterwards.
  if (dbtest::killPoint == KillPoint::JournalSetAside && std::string_view(from).ends_with("/readinfo.db-journal"))
    dbtest::killNow();
  return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace dbtest {

// Gives the child's exit code, or the negated signal that ended it (-9 after killNow), or nothing
// when the fork fails or the limit passes. Only the low eight bits of what body returns survive,
// so 256 would come back as 0.
std::optional<int> runInChild(const std::function<int()>& body, std::chrono::seconds limit) {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and the flushing of stdio buffers that the child copied from its
  // parent.
  if (child == 0) ::_exit(body());
  if (child < 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace dbtest
