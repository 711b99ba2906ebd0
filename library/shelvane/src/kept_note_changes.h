// The note changes still waiting for the notes file when a program ended,
// kept in a small file of their own beside it (kWaitingNotesFile), so that the
// next program to open the library writes them.  The file is replaced whole
// (a temporary file renamed over it, flushed first, mode 0600) and holds one
// change a line, in the order made; each line carries a checksum of its
// own, so a damaged line is passed over (and said on stderr) while every
// other line is still read.  The damaged-file recovery never takes this
// name for a companion of readinfo.db: it moves only the file's "-journal",
// "-wal" and "-shm".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "note_change.h"

namespace lumeno::shelvane {

// The file beside the library's notes file.
std::filesystem::path keptNoteChangesFile();

std::string encodeKeptChanges(const std::vector<NoteChange>& changes);
// The changes of every line that reads; `unreadLines` counts the others.
std::vector<NoteChange> decodeKeptChanges(std::string_view text, size_t& unreadLines);

// The changes the file holds (none when it is missing); a line that does
// not read is said on stderr and passed over.
std::vector<NoteChange> readKeptChanges(const std::filesystem::path& file);
// Replaces the file by `changes`, or removes it when there are none; false,
// said on stderr, when the file could not be written (it is left as it was).
bool writeKeptChanges(const std::filesystem::path& file, const std::vector<NoteChange>& changes);

}  // namespace lumeno::shelvane
