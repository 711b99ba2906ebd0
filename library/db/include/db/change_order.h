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
// backup, or a notes file copied in from another computer) is set above
// what is known: the rows' highest as a write reads it, the kept changes'
// highest as a change is kept, and what this process read of the rows and
// handed out since.  The file alone proves nothing, though: a copy put
// back looks as whole as the real one.  So a kept change proves that a row
// with a later order changed after it only when this process had read the
// rows before it took that order, the ceiling read whole, and the notes
// file is still the one it read them from, unchanged since (what it knows
// of the rows holds for that file only: a notes file copied in, renamed in
// or written by another program since may hold any order); any other kept
// change is written over the row it names rather than dropped.
//
// What stands under the file's name is looked at before it is opened, so
// a named pipe never blocks the lock every program's note writes share; a
// folder, a pipe, a link or a device there is set aside and told, never
// opened, and a new file made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace library_files {

// The largest order a row or a kept change may carry: far below the
// column's largest (a signed 64-bit integer), so the order taken above it
// is never wrapped to a negative number.  Anything past it is damage.
inline constexpr uint64_t kMostOrder = uint64_t(1) << 62;

// Whether an order counts: one at the bound (the largest, or the one just
// below it, above which only the largest is left) is damage like one past
// it, as counting never comes near it.  So the order taken above the
// highest that counts always fits, and saves go on whatever a row or the
// ceiling carries.
inline constexpr uint64_t kMostSoundOrder = kMostOrder - 2;
inline constexpr bool isSoundOrder(int64_t order) { return order >= 0 && uint64_t(order) <= kMostSoundOrder; }

// The order a note write stamps on its row.  A change made now takes the
// next one as it is written; a change kept while another program held the
// notes file carries the one it took as it was kept, and whether it took
// it knowing the rows' highest.
class ChangeOrder {
 public:
  static constexpr ChangeOrder now() { return ChangeOrder(0, false); }
  // `order` is at least 1; `aboveKnownRows` as takeKeptChangeOrder says.
  static constexpr ChangeOrder kept(uint64_t order, bool aboveKnownRows) { return ChangeOrder(order, aboveKnownRows); }

  bool isKept() const { return order_ != 0; }
  // The kept order; 0 for a change made now.
  uint64_t value() const { return order_; }
  bool aboveKnownRows() const { return aboveKnownRows_; }
  // Whether a row stamped `rowOrder` provably changed after this change,
  // which must then not replace it.  Never for a change made now, nor for
  // a kept one whose order was taken without knowing the rows, nor against
  // a row whose order is damage.
  bool rowChangedAfter(int64_t rowOrder) const {
    return isKept() && aboveKnownRows_ && isSoundOrder(rowOrder) && uint64_t(rowOrder) > order_;
  }

 private:
  constexpr ChangeOrder(uint64_t order, bool aboveKnownRows) : order_(order), aboveKnownRows_(aboveKnownRows) {}
  uint64_t order_;
  bool aboveKnownRows_;
};

// The order of a change kept while the notes file is held: above the
// ceiling, above `keptHighest` (the highest the kept changes carry) and
// above what this process knows; above the rows known when this process
// read them and the ceiling read whole.  Nothing when the ceiling could
// not be written (errno tells why).  The caller holds the notes file's
// lock.
std::optional<ChangeOrder> takeKeptChangeOrder(const std::filesystem::path& folder, uint64_t keptHighest);

// The order of a change written in the notes file now: above
// `rowsHighest` (the rows' highest, read under the same lock; 0 when it
// could not be read), above what this process knows and, while kept
// changes wait in that folder, above the ceiling.  0 when the ceiling had
// to be written and could not be (errno tells why).  The caller holds the
// notes file's lock.
uint64_t takeWriteOrder(const std::filesystem::path& folder, uint64_t rowsHighest);

// The rows' highest sound order, read from the notes file: known to be
// handed out, should the ceiling be lost while another program holds the
// file, and what a change kept afterwards is known to pass.
// `damagedOrders`: some row carries an order that is damage (said once).
void learnRowsHighest(const std::filesystem::path& folder, uint64_t highest, bool damagedOrders);

// The notes file, as it stands now, is the one whose rows this process
// read (learnRowsHighest) in the operation that ends, under the notes
// file's lock: what it knows of the rows holds for this file until another
// change of it.
void learnNotesFileSeen(const std::filesystem::path& folder);

// Records what stood under the order file's name and was set aside, for
// the next open's notice; the caller holds none of the library's locks.
void tellSetAsideOrderFiles();

}  // namespace library_files
