// What the person is told about library files found damaged, by whichever
// program found them first: which file, how many of its shelves or reading
// notes came back, where the damaged file was kept, or why it could not be.
#pragma once

#include <span>
#include <string>

#include "db/damaged_database.h"

namespace library_files {

// One paragraph per file (one for all kept note changes the notes file
// refused, however many: a few lines), then the folder the files were kept
// in; empty for none.  Lines are separated by "\n".
std::u16string damagedLibraryNotice(std::span<const DamagedFile> files);

}  // namespace library_files
