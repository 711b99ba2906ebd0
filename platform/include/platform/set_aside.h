// Keeping a damaged user file (a position file, a library database) for a
// person or a tool to recover from, instead of overwriting or deleting it.
#pragma once

#include <filesystem>

namespace lumeno {

// Renames `file` (a file or a folder) to "<file>.damaged-XXXXXX" beside it,
// under a name no other file has, so two damaged copies never overwrite each
// other.  The new path; empty (and `file` as it was) when it could not be
// moved.
std::filesystem::path setAsideDamaged(const std::filesystem::path& file);

}  // namespace lumeno
