// The library module of the program folder the test runs from
// (LUMENO_PROGRAM_FOLDER), loaded as the reader loads it.
#pragma once

#include <cstdlib>

#include "platform/text.h"
#include "reader_notes/shelvane_library.h"

namespace Qorin::fakes {

// Null when the folder is not named or holds no library module.
inline ShelvaneNewFunction ProgramFolderShelvane() {
  const char* folder = std::getenv("LUMENO_PROGRAM_FOLDER");
  return folder ? LoadShelvaneFromFolder(lumeno::utf8ToUtf16(folder)) : nullptr;
}

// Lets what the released tables still send reach the store (or give up).
inline void EndProgramFolderCloseUploads() {
  if (const char* folder = std::getenv("LUMENO_PROGRAM_FOLDER"))
    EndShelvaneCloseUploads(lumeno::utf8ToUtf16(folder), std::chrono::seconds(30));
}

}  // namespace Qorin::fakes
