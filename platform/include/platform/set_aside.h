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

// The same in two steps, for a caller that notes the new name before the
// move: claims a free "<file>.damaged-XXXXXX" (an empty file, or a folder
// when `file` is one) and answers it, empty when none could be made; then
// moves `file` over the claimed name, true when it did (on failure the
// claimed name is given up).
std::filesystem::path claimAsideName(const std::filesystem::path& file);
bool moveAside(const std::filesystem::path& file, const std::filesystem::path& claimed);

}  // namespace lumeno
