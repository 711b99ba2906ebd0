// Helpers for the library database tests: database paths in a scratch folder.
#pragma once

#include <string>

#include "platform/paths.h"
#include "testing/scratch.h"

namespace dbtest {

// A path in the scratch folder whose name tries the characters that would
// break SQL or a LIKE pattern if they were pasted.
inline std::u16string databasePath(const lumeno::testing::ScratchFolder& scratch,
                                   std::u16string_view name = u"it's 100%_책.db") {
  return lumeno::fromNativePath(scratch.path()) + u"/" + std::u16string(name);
}

}  // namespace dbtest
