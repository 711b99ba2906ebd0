// Writing a whole file so that readers see the old content or the new, never
// a part: the same replacement the registry and the ini files use, for
// modules that write files of their own (book packages, fixtures).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace lumeno {

// Writes `bytes` to a temporary file beside `file`, flushes it and renames it
// over `file`, which gets `mode`.  False, with `file` as it was and no
// temporary left, when any step fails (the folder must exist).
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode = 0644);

// Removes the temporary files ("<file>.XXXXXX") that replacements of `file`
// left behind when their writer was killed before the rename; a temporary
// that a living writer still holds is left alone.  The folder is looked at
// once per run: a temporary that appears there later stays until the next.
void removeStaleTemporaries(const std::filesystem::path& file);

}  // namespace lumeno
