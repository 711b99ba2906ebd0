// Installing a set of verified staged files all or nothing.  The moves are
// first written, whole, to a journal in the staging folder; a run killed
// between two moves leaves the journal, and the next run of any update
// library finishes the set from it before doing anything else.  That next
// run also removes the ".part" files a killed download left behind.
#pragma once

#include <filesystem>
#include <vector>

namespace lumeno::update {

struct StagedMove {
  std::filesystem::path staged;       // a verified copy in the staging folder
  std::filesystem::path destination;  // the installed file it replaces or adds
};

// Moves every staged copy into place; false when the journal could not be
// written (nothing moved) or a move failed (the journal stays, so the next
// run tries the rest again).
bool installSet(const std::filesystem::path& stagingFolder, const std::vector<StagedMove>& moves);

// Finishes a set a killed run left half-installed and removes stale partial
// downloads; a missing folder is left alone.
void recoverStagingFolder(const std::filesystem::path& stagingFolder);

}  // namespace lumeno::update
