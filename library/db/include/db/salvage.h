// Carrying what a damaged library file still gives into the new file made
// in its place, so that one bad page costs the rows on it, not the file.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <span>

namespace library_files {

// Copies into `into` (an open connection to the new, sound file) every row
// of each table of `tables` that a plain read of the file `damaged` still
// returns, under its own rowid and with the columns both files' tables have;
// a row whose rowid the new table already holds is left out.  The damaged
// file is only read.  Its tables are walked in rowid order on the tables
// themselves, never through an index, so a broken index costs no row; where
// a table page cannot be read the walk looks for the first rowid past it
// that reads and goes on from there, so a broken page costs its own rows
// (and, where two damaged runs lie close together, the readable rows
// between them may be missed).  One transaction on `into`; the number of
// rows carried, 0 when the damaged file gives nothing or the copy could not
// be committed.
int64_t salvageRows(const std::filesystem::path& damaged, sqlite3* into, std::span<const char* const> tables);

}  // namespace library_files
