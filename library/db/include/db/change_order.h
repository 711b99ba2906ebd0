// The order in which this machine's programs change the reader's notes: one
// counter in a small file beside the notes file (kChangeOrderFile), taken
// under the notes file's lock by every change as it is written to the file
// or kept for it (kept_note_changes.h in the library module), so two
// programs writing at once still get one order that agrees with what each
// was told.  Which of two changes is the later is decided by this order,
// never by a clock another device or a corrected clock set.  The file is
// one line, written beside it, synced and put in its place before the
// order is used, so neither a cut write nor a power cut takes it back.
#pragma once

#include <cstdint>
#include <filesystem>

namespace library_files {

// The next order, counted on in the file of that folder; 0 when the file
// could not be written (errno tells why).  The caller holds the notes
// file's lock.
uint64_t takeChangeOrder(const std::filesystem::path& folder);

}  // namespace library_files
