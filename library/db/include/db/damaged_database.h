// Telling a library file that SQLite could never read whole (a folder,
// garbage, a file zeroed or cut short, pages zeroed behind an intact header)
// from a sound one, before it is opened: such a file is kept aside and a new
// one made, rather than the library showing nothing for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace library_files {

enum class DatabaseFileState {
  New,      // missing
  Empty,    // no byte: SQLite makes a new database of it; nothing to keep
  Sound,    // as far as its header tells
  Damaged,  // not a regular file (a folder, a pipe, a link), shorter than the
            // database header, without SQLite's header text or a valid page
            // size, shorter than the pages its header counts while no
            // journal is there to complete it, or with pages SQLite's
            // quick check finds malformed
};
DatabaseFileState databaseFileState(const std::filesystem::path& file);

// Why a library file was not used as it was.
enum class DamageCause {
  Damaged,       // a regular file SQLite cannot read whole
  Folder,        // not a regular file: never opened, nothing carried
  NamedPipe,
  SymbolicLink,
  SpecialFile,   // a device or a socket
  // Not a file: a line of the recovery's record that does not read.  The
  // file it named may still lie aside, its rows not carried.
  RecordUnreadable,
  // Not damage: kept note changes the notes file refused (a note holds
  // their place, their note is gone), kept aside rather than dropped, all in
  // one file while their notice waits.
  KeptChangeRefused,
};
// The cause of a file of that kind (an lstat mode); Damaged for a regular file.
DamageCause causeOfFileKind(unsigned mode);

// What the notice of kept note changes the notes file refused names
// besides their count: a few of their books' titles, and the first words
// of a few of their memos.
struct RefusedChanges {
  static constexpr size_t kNamed = 3;
  static constexpr size_t kMemoUnits = 30;
  std::vector<std::u16string> books;
  bool moreBooks = false;  // changes of other books than those named
  std::vector<std::u16string> memos;
};

// What became of a library file found damaged when it was opened.
struct DamagedFile {
  std::filesystem::path file;    // where it was found
  std::filesystem::path keptAs;  // where it was kept; empty when it could not be moved
  int64_t rowsCarried = 0;       // its rows still read and carried into the new file
  DamageCause cause = DamageCause::Damaged;
  int32_t booksMoved = 0;        // shelves' file: books moved to the default shelf
  std::string recordLine;        // RecordUnreadable: the line, as it stands
  // KeptChangeRefused: rowsCarried counts the changes in the file that were
  // not told yet, and this names them.
  RefusedChanges refused;
};

}  // namespace library_files
