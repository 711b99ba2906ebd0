// How many members an archive may list, bounded by the memory its central
// directory costs once read rather than by a count.  A book of a hundred
// thousand chapters lists as many members, and a ZIP64 archive may declare
// any number, so the members an archive declares are weighed from its end
// records before libzip reads (and allocates for) them.
//
// An archive whose directory would cost more than the budget is sound but
// too large for us, which the reader tells in words of its own; one whose end
// records declare more members than its directory bytes can hold is no
// readable archive.
#pragma once

#include <zip.h>

#include <cstdint>

namespace lumeno::unzip {

// What the end records of an archive declare of its central directory.
struct DirectorySize {
  uint64_t members = 0;
  uint64_t bytes = 0;
};

// The memory a directory costs held open, a little above what it was
// measured to cost: libzip's records of each member and a reader's own (its
// name as UTF-16 in a map), and the directory's bytes, names included,
// twice over (libzip's copy and the buffer it reads them through).
// Saturates rather than wraps.
uint64_t directoryMemory(const DirectorySize& directory);

// The most a directory may cost: a book of a million members with names of
// a few dozen characters (about 500 MB held open) stays within it.
inline constexpr uint64_t kDirectoryBudget = uint64_t(768) << 20;

enum class DirectoryVerdict {
  Fits,        // within the budget (or no end record found: libzip decides)
  TooLarge,    // a directory the budget cannot hold
  Unreadable,  // more members declared than the directory's bytes can
               // hold, or more bytes than lie before its end record
};

// Weighs the ZIP64 end record that every end record in the last 64 KiB of
// the archive `source` points to (the window libzip looks for one in, so
// whichever it takes was weighed).  An end record of 16-bit counts lists at
// most 65535 members and is not weighed.  The source is opened and closed
// again, ready for zip_open_from_source; an archive that cannot be read
// there is left to libzip to refuse.
DirectoryVerdict weighDirectory(zip_source_t* source);

}  // namespace lumeno::unzip
