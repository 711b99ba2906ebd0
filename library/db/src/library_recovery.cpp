// The recovery of the library's files; see library_recovery.h for the order
// of its steps and why.  The record of files set aside is a small text file
// in the library folder, one line per file: its name, the name it was kept
// under, whether its salvage ended, the rows carried, the cause and the
// books moved off its shelves, separated by tabs; and a line of its own
// while the notes still wait to be pointed at the rows of a rebuilt list.
// The line of a file of refused note changes counts in "rows" its changes
// already told, and goes on with what its notice names: a field "B" and a
// title for each of a few books, "+" when there are more, "M" and a memo's
// first words for each of a few memos (older programs read the line
// without them).
// A line that does not read is kept as it stands until the person was told
// of it.  Older programs do not know the record and leave it alone.
#include "db/library_recovery.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>

#include "db/download_dao.h"
#include "db/library_files.h"
#include "db/library_lock.h"
#include "db/readinfo.h"
#include "db/salvage.h"
#include "db/sqlite.h"
#include "db/vantiro_registry.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/set_aside.h"
#include "platform/text.h"
#include "platform/user_files.h"

namespace library_files {
namespace {

namespace fs = std::filesystem;

constexpr char kRecordName[] = "library-recovery";
constexpr char kNotesToRepoint[] = "notes-to-repoint";
// SQLite's own files beside a database: its rollback journal and its
// write-ahead log with that log's index.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

struct Entry {
  std::string name;
  std::string keptAs;
  bool salvaged = false;
  int64_t rows = 0;
  DamageCause cause = DamageCause::Damaged;
  int32_t booksMoved = 0;
  RefusedChanges refused;  // KeptChangeRefused: what its notice names
};

struct Record {
  std::vector<Entry> entries;
  std::vector<std::string> unreadable;  // lines that do not read, as they stand
  bool notesToRepoint = false;
};

fs::path recordFile() { return libraryFolder() / kRecordName; }

// What a notice names, as the record keeps it: no tab nor line break.
std::string recordedText(std::u16string_view text) {
  std::string kept = lumeno::utf16ToUtf8(text);
  for (char& byte : kept)
    if (uint8_t(byte) < uint8_t(' ')) byte = ' ';
  return kept;
}

// A memo's beginning, cut after a word where one ends within the few
// characters a notice shows, never inside a character.
std::u16string firstWordsOf(std::u16string_view memo) {
  if (memo.size() <= RefusedChanges::kMemoUnits) return std::u16string(memo);
  std::u16string_view cut = memo.substr(0, RefusedChanges::kMemoUnits);
  if (const size_t space = cut.find_last_of(u" \t\n"); space != std::u16string_view::npos && space > cut.size() / 2)
    cut = cut.substr(0, space);
  else if (cut.back() >= 0xD800 && cut.back() < 0xDC00)
    cut.remove_suffix(1);
  return std::u16string(cut) + u"…";
}

void readNamed(std::istream& fields, RefusedChanges& refused) {
  std::string field;
  std::getline(fields, field, '\t');  // the rest of booksMoved's field
  while (std::getline(fields, field, '\t')) {
    if (field == "+")
      refused.moreBooks = true;
    else if (field.starts_with('B'))
      refused.books.push_back(lumeno::utf8ToUtf16(field.substr(1)));
    else if (field.starts_with('M'))
      refused.memos.push_back(lumeno::utf8ToUtf16(field.substr(1)));
  }
}

std::string namedOf(const RefusedChanges& refused) {
  std::string fields;
  for (const std::u16string& book : refused.books) fields += "\tB" + recordedText(book);
  if (refused.moreBooks) fields += "\t+";
  for (const std::u16string& memo : refused.memos) fields += "\tM" + recordedText(memo);
  return fields;
}

// How many lines a file holds; 0 when it does not read.
int64_t linesOf(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  int64_t lines = 0;
  char chunk[1 << 16];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) lines += std::count(chunk, chunk + got, '\n');
  ::close(fd);
  return lines;
}

Record readRecord() {
  Record record;
  std::vector<Entry>& entries = record.entries;
  const std::optional<std::string> bytes = lumeno::readUserFile(recordFile(), 1 << 20);
  std::istringstream lines(bytes.value_or(""));
  for (std::string line; std::getline(lines, line);) {
    if (line == kNotesToRepoint) {
      record.notesToRepoint = true;
      continue;
    }
    std::istringstream fields(line);
    Entry entry;
    int salvaged = 0, cause = 0;
    if (std::getline(fields, entry.name, '\t') && std::getline(fields, entry.keptAs, '\t') &&
        fields >> salvaged >> entry.rows >> cause >> entry.booksMoved && !entry.name.empty() && !entry.keptAs.empty() &&
        entry.keptAs.find('/') == std::string::npos) {
      entry.salvaged = salvaged != 0;
      entry.cause = cause == int(DamageCause::KeptChangeRefused)
                        ? DamageCause::KeptChangeRefused
                        : DamageCause(std::clamp(cause, 0, int(DamageCause::SpecialFile)));
      if (entry.cause == DamageCause::KeptChangeRefused) readNamed(fields, entry.refused);
      entries.push_back(std::move(entry));
    } else if (!line.empty()) {
      record.unreadable.push_back(line);
    }
  }
  return record;
}

bool writeRecord(const Record& record) {
  if (record.entries.empty() && record.unreadable.empty() && !record.notesToRepoint) {
    std::error_code error;
    fs::remove(recordFile(), error);
    return !error;
  }
  std::string text = record.notesToRepoint ? std::string(kNotesToRepoint) + '\n' : std::string();
  for (const Entry& entry : record.entries) {
    text += entry.name + '\t' + entry.keptAs + '\t' + std::to_string(entry.salvaged ? 1 : 0) + '\t' +
            std::to_string(entry.rows) + '\t' + std::to_string(int(entry.cause)) + '\t' +
            std::to_string(entry.booksMoved) + namedOf(entry.refused) + '\n';
  }
  for (const std::string& line : record.unreadable) text += line + '\n';
  return lumeno::writeFileAtomically(recordFile(), text, 0600);
}

fs::path withSuffix(const fs::path& file, const char* suffix) { return fs::path(file.string() + suffix); }

bool isThere(const fs::path& file) {
  struct stat info {};
  return ::lstat(file.c_str(), &info) == 0;
}

// Whether the journal and the write-ahead log beside the file, where there
// are any, begin as SQLite begins them.  SQLite deletes one that does not
// as it opens the file; such a file is judged without that open, and goes
// aside with them if it is damaged.
bool companionsAreSqlites(const fs::path& file) {
  static constexpr unsigned char kJournal[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  static constexpr unsigned char kWal[] = {0x37, 0x7f, 0x06};
  const auto beginsWith = [](const fs::path& companion, std::span<const unsigned char> magic) {
    if (!isThere(companion)) return true;
    const int fd = ::open(companion.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    unsigned char start[8] = {};
    struct stat info {};
    const bool read = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      ::pread(fd, start, magic.size(), 0) == ssize_t(magic.size());
    if (fd >= 0) ::close(fd);
    return read && std::equal(magic.begin(), magic.end(), start);
  };
  return beginsWith(withSuffix(file, "-journal"), kJournal) && beginsWith(withSuffix(file, "-wal"), kWal);
}

// SQLite's own recovery: opening the file read-write and reading it rolls
// back a hot journal or checkpoints a write-ahead log a killed writer left.
void letSqliteRecover(const fs::path& file) {
  if (!companionsAreSqlites(file)) return;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    BusyWait::set(db, BusyWait::current(db));
    BusyWait::noteOutcome(db, sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr));
  }
  sqlite3_close(db);
}

// Moves the file and its journals to the claimed name; false, with all as
// it was, when one of them cannot be moved (a journal left under the file's
// name would be rolled into the new file).
bool moveWithCompanions(const fs::path& file, const fs::path& claimed) {
  if (!lumeno::moveAside(file, claimed)) return false;
  std::vector<const char*> moved;
  for (const char* suffix : kCompanions) {
    if (!isThere(withSuffix(file, suffix))) continue;
    if (std::rename(withSuffix(file, suffix).c_str(), withSuffix(claimed, suffix).c_str()) == 0) {
      moved.push_back(suffix);
      continue;
    }
    for (const char* back : moved) std::rename(withSuffix(claimed, back).c_str(), withSuffix(file, back).c_str());
    std::rename(claimed.c_str(), file.c_str());
    return false;
  }
  return true;
}

// A kill between the move of the file and those of its journals left them
// under the file's name, where the new file would take them for its own
// and SQLite delete them: they follow the file first.  Only while nothing
// stands under that name, as the new file is made after the moves.  False
// when one could not follow: the new file then waits for a later start.
bool companionsFollowed(const Entry& entry) {
  const fs::path file = libraryFolder() / entry.name;
  if (isThere(file)) return true;
  const fs::path keptAs = libraryFolder() / entry.keptAs;
  for (const char* suffix : kCompanions) {
    if (!isThere(withSuffix(file, suffix))) continue;
    if (isThere(withSuffix(keptAs, suffix)) ||
        std::rename(withSuffix(file, suffix).c_str(), withSuffix(keptAs, suffix).c_str()) != 0)
      return false;
  }
  return true;
}

// Makes the new file with its schema and carries into it what the file kept
// aside still gives (only a regular file is read).  False when the new file
// could not be made: the record keeps the salvage for the next start.
bool makeNewFile(const LibraryFileSchema& schema, Entry& entry) {
  const fs::path file = libraryFolder() / entry.name;
  const fs::path keptAs = libraryFolder() / entry.keptAs;
  auto db = SQLiteDatabase::create(lumeno::fromNativePath(file));
  bool made = db->open() && schema::bringToVersion(*db, schema.version, schema.onCreate, schema.onUpgrade);
  struct stat info {};
  if (made && !schema.salvagedTables.empty() && ::lstat(keptAs.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    entry.rows = salvageRows(keptAs, db->handle(), schema.salvagedTables);
  db->close();
  return made;
}

// A kill between claiming the kept-as name and the move left the claim
// (an empty file, or an empty folder for a folder) and the file in its
// place: the claim is given up, and the file is judged again.
bool claimNeverUsed(const Entry& entry) {
  struct stat file {
  }, kept{};
  const fs::path keptAs = libraryFolder() / entry.keptAs;
  if (::lstat((libraryFolder() / entry.name).c_str(), &file) != 0 || ::lstat(keptAs.c_str(), &kept) != 0) return false;
  const bool unused =
      entry.cause == DamageCause::Folder ? S_ISDIR(file.st_mode) : S_ISREG(kept.st_mode) && kept.st_size == 0;
  std::error_code error;
  if (unused) fs::remove(keptAs, error);
  return unused;
}

const LibraryFileSchema* schemaOf(std::span<const LibraryFileSchema> files, const std::string& name) {
  for (const LibraryFileSchema& schema : files)
    if (lumeno::toNativePath(std::u16string(schema.name)).string() == name) return &schema;
  return nullptr;
}

// The steps after the move: the new file with what was carried, and, for
// the download list, the rebuild from the book files asked for before the
// record says the salvage ended.
void finish(const LibraryFileSchema& schema, Entry& entry, LibraryRecovery& result, Record& record) {
  if (!makeNewFile(schema, entry)) return;
  if (schema.name == kDownloadFile) {
    VantiroRegistry::create()->setMigrated(false);
    result.downloadListLost = record.notesToRepoint = true;
  }
  if (schema.name == kBookshelfFile) result.bookshelvesLost = true;
  entry.salvaged = true;
  writeRecord(record);
}

DamagedFile toldAs(const Entry& entry) {
  DamagedFile told{
      libraryFolder() / entry.name, libraryFolder() / entry.keptAs, entry.rows, entry.cause, entry.booksMoved, {}, {}};
  told.refused = entry.refused;
  // The changes not told yet: those the file holds past the ones told.
  if (entry.cause == DamageCause::KeptChangeRefused) told.rowsCarried = linesOf(told.keptAs) - entry.rows;
  return told;
}

}  // namespace

LibraryRecovery recoverLibrary(std::span<const LibraryFileSchema> files) {
  // Two programs starting together recover each file once: the second
  // waits, then finds the files sound.
  LibraryLock lock;
  LibraryRecovery result;
  std::vector<DamagedFile> unmovable;
  Record record = readRecord();
  if (std::erase_if(record.entries, [](const Entry& entry) { return !entry.salvaged && claimNeverUsed(entry); }) > 0)
    writeRecord(record);
  // A recovery a kill interrupted is finished first.
  for (Entry& entry : record.entries)
    if (const LibraryFileSchema* schema = schemaOf(files, entry.name);
        schema && !entry.salvaged && companionsFollowed(entry))
      finish(*schema, entry, result, record);

  for (const LibraryFileSchema& schema : files) {
    const fs::path file = libraryFolder() / lumeno::toNativePath(std::u16string(schema.name));
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) continue;
    const bool regular = S_ISREG(info.st_mode);
    if (regular && info.st_size == 0) {
      // Made by a start killed before its first write, or emptied: a new
      // database, but the download list it held is gone.
      if (schema.name == kDownloadFile) {
        VantiroRegistry::create()->setMigrated(false);
        result.downloadListLost = record.notesToRepoint = true;
        writeRecord(record);
      }
      continue;
    }
    if (regular) {
      letSqliteRecover(file);
      if (databaseFileState(file) != DatabaseFileState::Damaged) continue;
    }
    const DamageCause cause = causeOfFileKind(info.st_mode);
    const fs::path claimed = lumeno::claimAsideName(file);
    bool moved = false;
    if (!claimed.empty()) {
      record.entries.push_back({file.filename().string(), claimed.filename().string(), false, 0, cause, 0, {}});
      const bool recorded = writeRecord(record);
      moved = recorded && moveWithCompanions(file, claimed);
      if (!moved) {
        // Unrecorded, the name claimed is still the empty claim, and goes.
        // A failed move gave the claim up itself or moved the file back
        // from it; a file it could not move back stays there.
        std::error_code error;
        if (!recorded) fs::remove(claimed, error);
        record.entries.pop_back();
        writeRecord(record);
      }
    }
    if (!moved) {
      // Told now; the next start finds it again.
      unmovable.push_back({file, {}, 0, cause, 0, {}, {}});
      continue;
    }
    finish(schema, record.entries.back(), result, record);
  }

  result.untold = std::move(unmovable);
  for (const Entry& entry : record.entries) {
    if (!entry.salvaged) continue;
    DamagedFile told = toldAs(entry);
    // Refused changes whose file holds none untold (all told, or the
    // person took the file away) have nothing to tell.
    if (told.cause != DamageCause::KeptChangeRefused || told.rowsCarried > 0) result.untold.push_back(std::move(told));
  }
  for (const std::string& line : record.unreadable)
    result.untold.push_back({recordFile(), {}, 0, DamageCause::RecordUnreadable, 0, line, {}});
  result.notesToRepoint = record.notesToRepoint;
  return result;
}

void recordNotesToRepoint(bool pending) {
  LibraryLock lock;
  Record record = readRecord();
  if (record.notesToRepoint == pending) return;
  record.notesToRepoint = pending;
  writeRecord(record);
}

void recordBooksMoved(int32_t count) {
  LibraryLock lock;
  Record record = readRecord();
  const std::string name = lumeno::toNativePath(std::u16string(kBookshelfFile)).string();
  for (auto entry = record.entries.rbegin(); entry != record.entries.rend(); ++entry) {
    if (entry->name != name) continue;
    entry->booksMoved += count;
    writeRecord(record);
    return;
  }
}

void recordSetAside(const DamagedFile& file) {
  LibraryLock lock;
  Record record = readRecord();
  // Nothing of it is carried anywhere: its entry is told as it stands.
  record.entries.push_back(
      {file.file.filename().string(), file.keptAs.filename().string(), true, 0, file.cause, 0, {}});
  writeRecord(record);
}

fs::path refusedChangesFile(const fs::path& keptFile) {
  const Record record = readRecord();
  for (const Entry& entry : record.entries) {
    if (entry.cause != DamageCause::KeptChangeRefused || entry.name != keptFile.filename().string()) continue;
    struct stat info {};
    const fs::path keptAs = libraryFolder() / entry.keptAs;
    if (::lstat(keptAs.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return keptAs;
  }
  return {};
}

bool recordRefusedChange(const fs::path& keptFile, const fs::path& keptAs, std::u16string_view book,
                         std::u16string_view memo) {
  Record record = readRecord();
  auto entry = std::find_if(record.entries.begin(), record.entries.end(), [&](const Entry& recorded) {
    return recorded.cause == DamageCause::KeptChangeRefused && recorded.keptAs == keptAs.filename().string();
  });
  // The record is written again only when its notice names more: the
  // changes are counted in their file, so a change costs no rewrite.
  bool named = entry == record.entries.end();
  if (named) {
    record.entries.push_back(
        {keptFile.filename().string(), keptAs.filename().string(), true, 0, DamageCause::KeptChangeRefused, 0, {}});
    entry = std::prev(record.entries.end());
  }
  RefusedChanges& refused = entry->refused;
  const std::u16string title = lumeno::utf8ToUtf16(recordedText(book));
  if (std::find(refused.books.begin(), refused.books.end(), title) == refused.books.end()) {
    if (refused.books.size() < RefusedChanges::kNamed) {
      refused.books.push_back(title);
      named = true;
    } else if (!refused.moreBooks) {
      refused.moreBooks = named = true;
    }
  }
  // A change set aside again after a kill is named once.
  const std::u16string words = lumeno::utf8ToUtf16(recordedText(firstWordsOf(memo)));
  if (!memo.empty() && refused.memos.size() < RefusedChanges::kNamed &&
      std::find(refused.memos.begin(), refused.memos.end(), words) == refused.memos.end()) {
    refused.memos.push_back(words);
    named = true;
  }
  return !named || writeRecord(record);
}

void forgetToldDamage(std::span<const DamagedFile> files) {
  LibraryLock lock;
  Record record = readRecord();
  std::erase_if(record.entries, [&](Entry& entry) {
    for (const DamagedFile& told : files) {
      if (told.keptAs.empty() || told.keptAs.filename().string() != entry.keptAs || !entry.salvaged) continue;
      if (entry.cause != DamageCause::KeptChangeRefused) return true;
      // Changes refused after the notice was taken went to the same file:
      // they are told at the next start, with the names the notice did not
      // show yet; the others not again.
      entry.rows += told.rowsCarried;
      const auto toldAlready = [](const std::vector<std::u16string>& told) {
        return [&told](const std::u16string& name) { return std::find(told.begin(), told.end(), name) != told.end(); };
      };
      std::erase_if(entry.refused.books, toldAlready(told.refused.books));
      std::erase_if(entry.refused.memos, toldAlready(told.refused.memos));
      return linesOf(told.keptAs) <= entry.rows;
    }
    return false;
  });
  std::erase_if(record.unreadable, [&](const std::string& line) {
    for (const DamagedFile& told : files)
      if (told.cause == DamageCause::RecordUnreadable && told.recordLine == line) return true;
    return false;
  });
  writeRecord(record);
}

}  // namespace library_files
