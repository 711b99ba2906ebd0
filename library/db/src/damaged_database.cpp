// The check of a library file before it is opened; see damaged_database.h.
// It reads the 100-byte header SQLite's file format documents: the text
// "SQLite format 3", the page size at offset 16 and, valid while the numbers
// at offsets 24 and 92 agree, the database's size in pages at offset 28.
// A file whose header holds is then read whole by SQLite's quick check.
#include "db/damaged_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "db/sqlite.h"

namespace library_files {
namespace {

constexpr size_t kHeaderBytes = 100;

uint32_t bigEndian(const uint8_t* bytes, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

bool isDamageCode(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

// Pages zeroed or overwritten behind an intact header open without a word
// and fail only the statements that reach them.  The quick check reads
// every page once (linear in the file, without the index comparisons of
// the full check) and stops at its first finding.  Only its verdict counts:
// a file it cannot read now (a writer holding it past the busy time-out, no
// permission) is left for the opening to report.
bool pagesMalformed(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  bool malformed = false;
  // Read-write without creating, as the library opens it, so that a journal
  // left by a killed writer is rolled back rather than taken for damage.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    BusyWait::set(db, BusyWait::current(db));
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, "pragma quick_check(1)", -1, &statement, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    BusyWait::noteOutcome(db, code);
    if (code == SQLITE_ROW) {
      const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      malformed = !verdict || std::string_view(verdict) != "ok";
    } else {
      malformed = isDamageCode(sqlite3_extended_errcode(db));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return malformed;
}

}  // namespace

DamageCause causeOfFileKind(unsigned mode) {
  if (S_ISREG(mode)) return DamageCause::Damaged;
  if (S_ISDIR(mode)) return DamageCause::Folder;
  if (S_ISFIFO(mode)) return DamageCause::NamedPipe;
  if (S_ISLNK(mode)) return DamageCause::SymbolicLink;
  return DamageCause::SpecialFile;
}

DatabaseFileState databaseFileState(const std::filesystem::path& file) {
  using enum DatabaseFileState;
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return New;
  if (!S_ISREG(info.st_mode)) return Damaged;
  // An empty file is not renamed: another program may have just made it and
  // be about to write its first pages.
  if (info.st_size == 0) return Empty;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return Sound;  // unreadable is not damaged: SQLite reports it
  std::array<uint8_t, kHeaderBytes> header{};
  const ssize_t got = ::pread(fd, header.data(), header.size(), 0);
  ::close(fd);
  if (got != ssize_t(header.size())) return Damaged;
  if (std::memcmp(header.data(), "SQLite format 3", 16) != 0) return Damaged;
  uint32_t pageSize = bigEndian(&header[16], 2);
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return Damaged;
  const bool pageCountValid = bigEndian(&header[24], 4) == bigEndian(&header[92], 4);
  const uint64_t pages = bigEndian(&header[28], 4);
  std::error_code error;
  const bool journal = std::filesystem::exists(file.string() + "-journal", error);
  if (pageCountValid && !journal && uint64_t(info.st_size) < pages * pageSize) return Damaged;
  return pagesMalformed(file) ? Damaged : Sound;
}

}  // namespace library_files
