// The order in which this machine's programs change the reader's notes,
// which decides which of two changes is the later, never a clock another
// device or a corrected clock set.  Each row of the notes file carries the
// order of its last change; a change kept while another program holds the
// file (kept_note_changes.h in the library module) carries its own.  All
// orders are taken under the notes file's lock, so two programs writing at
// once still get one order that agrees with what each was told.
//
// A small file beside the notes file (kChangeOrderFile) holds a ceiling:
// no order handed out, to a row or to a kept change, lies above it.  It is
// one line, written beside it, synced and put in its place before an order
// above it is used, so neither a kill nor a power cut leaves an order on
// disk above the ceiling on disk.
//  - A kept change is made while the notes file cannot be read: it takes
//    one above the ceiling, so it is later than every row written before it.
//  - A change written in the file takes one above the rows' highest; while
//    kept changes wait it also takes one above the ceiling, so it is later
//    than a kept change made before it.  Only when its order passes the
//    ceiling is the file written, and then with room for many more, so a
//    write with nothing kept rarely pays a sync.
// A ceiling file lost, damaged or older than the rows (restored from a
// backup) is set above what is known: the rows' highest as a write reads it,
// the kept changes' highest as a change is kept, and what this process saw
// in the file at its open and handed out since.
#pragma once

#include <cstdint>
#include <filesystem>

namespace library_files {

// The order of a change kept while the notes file is held: above the
// ceiling, above `keptHighest` (the highest the kept changes carry) and
// above what this process knows.  0 when the ceiling could not be written
// (errno tells why).  The caller holds the notes file's lock.
uint64_t takeKeptChangeOrder(const std::filesystem::path& folder, uint64_t keptHighest);

// The order of a change written in the notes file now: above
// `rowsHighest` (the rows' highest, read under the same lock; 0 when it
// could not be read), above what this process knows and, while kept
// changes wait in that folder, above the ceiling.  0 when the ceiling had
// to be written and could not be (errno tells why).  The caller holds the
// notes file's lock.
uint64_t takeWriteOrder(const std::filesystem::path& folder, uint64_t rowsHighest);

// The rows' highest order, read as this process opened the notes file:
// known to be handed out, should the ceiling be lost while another program
// holds the file.
void noteOrderSeen(const std::filesystem::path& folder, uint64_t order);

}  // namespace library_files
