// A benchmark runs from the build's `bench` folder, while the programs, the
// skin bitmaps and the libraries loaded on demand lie in the build's program
// folder beside it; code that looks beside its own executable would find
// nothing there and draw without pictures.
#pragma once

#include <cstdlib>

#include "platform/known_folders.h"

namespace lumeno::testing {

// Points the program folder at the build's `bin`, unless the run names one
// (another build's, to compare).
inline void useBuildProgramFolder() {
  setenv("LUMENO_PROGRAM_FOLDER", (lumeno::programFolder().parent_path() / "bin").c_str(), 0);
}

}  // namespace lumeno::testing
