// Carrying what a damaged library file still gives into the new file made
// in its place, so that one bad page costs the rows on it, not the file.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <span>

namespace library_files {

// Copies into `into` (an open connection to the new, sound file) every row
// of each table of `tables` that a plain read of the file `damaged` (a
// regular file) still returns, under its own rowid and with the columns
// both files' tables have; a row whose rowid the new table already holds is
// left as it is there, and counts as carried only when it is this very row
// (an earlier run of the same salvage put it there).  The damaged file is only read.  Its tables are
// walked in rowid order on the tables themselves, never through an index,
// so a broken index costs no row; a row whose record cannot be read (its
// overflow pages lost) costs only itself, and where table pages cannot be
// read the walk goes on from the first rowid past them that reads (where
// two damaged runs lie close together, the readable rows between them may
// be missed).  The walk meets at most as many such places as the file has
// pages, whatever gaps its rowids leave.  One transaction on `into`; the
// number of rows of the damaged file that the new one holds, 0 when the
// damaged file gives nothing or the copy could not be committed.
int64_t salvageRows(const std::filesystem::path& damaged, sqlite3* into, std::span<const char* const> tables);

}  // namespace library_files
