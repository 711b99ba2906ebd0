// Telling a library file that SQLite could never read whole (a folder,
// garbage, a file zeroed or cut short) from a sound one, before it is
// opened: such a file is kept aside and a new one made, rather than the
// library showing nothing for ever.
#pragma once

#include <filesystem>

namespace library_files {

// True when `file` exists and is no sound database: not a regular file or
// a symbolic link (a folder, a device), empty, shorter than the database
// header, without SQLite's header text or a valid page size, or shorter than
// the pages its header counts while no journal is there to complete it.
// A missing file is not damaged (a new library); neither is a symbolic
// link, which the opening refuses without touching it.
bool isDamagedDatabase(const std::filesystem::path& file);

}  // namespace library_files
