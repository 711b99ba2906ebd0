// The note changes kept for the notes file while another program holds it:
// a small file of their own beside it (kWaitingNotesFile), one change a
// line in the order made, each line with a checksum of its own.  A change
// is appended and synced before it is answered as saved, and marked
// written in place (its first byte) once it is in the notes file, so the
// file is never rewritten: a kill at any moment leaves every answered
// change in it and no temporary file.  The file goes once every line in it
// is written.  Lines are read as a stream, one at a time, so memory is that
// of one change whatever the file holds.
//
// A line cut at the end (a program killed while appending it, before it
// answered) is dropped by the next append; an unended text longer than any
// line is no such cut and is kept.  A whole line that does not
// read is passed over (and said on stderr); the file that holds one is
// set aside once the rest is written, as is a file that does not read at
// all (not a regular file, over its size limit, a read error): such a file
// is never written over nor deleted.  The damaged-file recovery never takes
// this name for a companion of readinfo.db.
//
// Appends hold the notes file's lock; the writer reads, writes and marks a
// change under the library's lock (db/library_lock.h), so a change is taken
// by one program and written once.  Readers of the lists read without a
// lock: a line is whole once its newline is there, and its mark is one
// byte.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/damaged_database.h"
#include "note_change.h"

namespace lumeno::shelvane {

// One line: the change, and the tag of the module object that made it (0:
// none known; the tag is this process's own business).
struct KeptChange {
  NoteChange change;
  uint64_t maker = 0;
};

// The file beside the library's notes file.
std::filesystem::path keptNoteChangesFile();

// The line of a change, its newline included; and a line (without it) read
// back, false when it does not read.
std::string keptLineOf(const KeptChange& kept);
bool readKeptLine(std::string_view line, KeptChange& kept);

// Whether anything stands under the file's name: then changes wait, and a
// new one must wait behind them.
bool keptChangesWait(const std::filesystem::path& file);

// Appends the change, synced, under the notes file's lock (the caller's),
// stamped with the next change order (db/change_order.h), which it then
// holds.  SHELVANE_WRITE_DONE, or the cause it could not be kept by.  What stood
// under the name and did not read was set aside first: `setAside` tells it
// (record it once the lock is let go).
int appendKeptChange(const std::filesystem::path& file, KeptChange& kept,
                     std::optional<library_files::DamagedFile>& setAside);

// Where the writer reads on: the file, held open (so its inode cannot
// become another file's while the writer lets the lock go), and the offset
// before which every line is written or passed over.
struct KeptCursor {
  KeptCursor() = default;
  ~KeptCursor();
  KeptCursor(const KeptCursor&) = delete;
  KeptCursor& operator=(const KeptCursor&) = delete;
  // Closes the file and starts again from the beginning.
  void forget();

  int fd = -1;
  off_t offset = 0;
  size_t unread = 0;  // lines passed over that did not read
};

// The first change not written yet, under the library's lock (the
// caller's).  Found: `kept` and the line's place; None: nothing waits (a
// file whose lines are all written is removed, one that held a line that
// did not read is set aside, told by `setAside`).
enum class KeptRead { Found, None };
struct KeptLine {
  off_t at = 0;
  off_t end = 0;
};
KeptRead nextKeptChange(const std::filesystem::path& file, KeptCursor& cursor, KeptChange& kept, KeptLine& line,
                        std::optional<library_files::DamagedFile>& setAside);
// Marks that line written, synced; the cursor moves past it.  False when
// the mark could not be made (the change is then written again later).
bool markKeptChangeWritten(KeptCursor& cursor, const KeptLine& line);

// Keeps a change the notes file refused for a note it holds (its place is
// taken, its note is gone), in the kept format, synced: appended to the one
// file beside `file` that the refused changes lie in while their notice
// waits (a new one for the first), and recorded for that notice with the
// title of its book, `bookTitle` (library_recovery.h).  A line cut at the
// file's end is dropped first, as in the kept file, and a change that is
// already its last line (set aside before a kill, not marked written) is
// not added again: each change lies there once.  Under the library's
// locks (the caller's).  SHELVANE_WRITE_DONE, or the cause it could not be
// kept by, nothing kept.
int setAsideRefusedChange(const std::filesystem::path& file, const KeptChange& kept, std::u16string_view bookTitle);

// Calls `take` with each change of one book file still waiting, in the
// order made, one line read at a time; read without a lock, for the lists
// and the place.
void forEachKeptChangeOf(const std::filesystem::path& file, const BookFile& book,
                         const std::function<void(const NoteChange&)>& take);

}  // namespace lumeno::shelvane
