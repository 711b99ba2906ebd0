// Telling a library file that SQLite could never read whole (a folder,
// garbage, a file zeroed or cut short, pages zeroed behind an intact header)
// from a sound one, before it is opened: such a file is kept aside and a new
// one made, rather than the library showing nothing for ever.
#pragma once

#include <cstdint>
#include <filesystem>

namespace library_files {

enum class DatabaseFileState {
  New,      // missing (or a symbolic link, which the opening refuses untouched)
  Empty,    // no byte: SQLite makes a new database of it; nothing to keep
  Sound,    // as far as its header tells
  Damaged,  // not a regular file (a folder, a device), shorter than the
            // database header, without SQLite's header text or a valid page
            // size, shorter than the pages its header counts while no
            // journal is there to complete it, or with pages SQLite's
            // quick check finds malformed
};
DatabaseFileState databaseFileState(const std::filesystem::path& file);

// What became of a library file found damaged when it was opened.
struct DamagedFile {
  std::filesystem::path file;    // where it was found
  std::filesystem::path keptAs;  // where it was kept; empty when it could not be moved
  int64_t rowsCarried = 0;       // its rows still read and carried into the new file
};

}  // namespace library_files
