// One note change's way into the notes file (readinfo.db), whoever asks:
// made now, kept on disk while another program holds the file, written
// later from what was kept, and the notes file recovered when a write met
// it damaged.  The entry table hands every change here; the queue of kept
// changes (waiting_note_writes.h) calls writeFirstKeptChange on its thread.
//
// Locks and waits.  The library has two cross-process locks, always taken
// in one order: the download list's, then the notes file's
// (db/library_lock.h).  A change made now takes no lock of its own: each
// of its statements takes the lock of its file for that statement alone,
// and waits for another program's hold on the file once,
// BusyWait::kWindowWaitMs at most for the whole change (the window's thread
// asks).  Keeping a change takes only the notes file's lock, for one append
// and its sync.  A kept change is read, written and marked written under
// both locks, and under no other: one change, kTryWaitMs at most for
// another program's hold, waited at every try (the thread's own moment,
// not the window's memory of a hold), then both locks go before the next
// change.  No recovery ever
// starts under a held lock: a write that met a damaged file lets its locks
// go first; recovery takes both itself.  Only SQLite's word for a damaged
// file (SQLiteFailure::Damaged) starts one: a held file, a full disk or a
// disk error never does.
#pragma once

#include <cstdint>
#include <functional>

#include "db/ref_count.h"
#include "kept_note_changes.h"
#include "note_change.h"

class Shelvane_impl;

namespace lumeno::shelvane {

// How long one try of a kept change waits for the hold.
inline constexpr int kTryWaitMs = 50;

// The entry's change: made now when nothing waits before it and the file
// takes it within the short wait; otherwise kept on disk, synced, behind
// what waits (the queue writes it once the file frees).  One of
// SHELVANE_WRITE_…: DONE when made or kept, else the cause it was neither
// by (nothing is kept then).
int makeNoteChange(Shelvane_impl& self, NoteChange& change);

// What one step of the queue did.
struct KeptWrite {
  enum class Step { Written, Nothing, Stopped };
  Step step = Step::Nothing;
  int outcome = 0;     // Stopped: SHELVANE_WRITE_BUSY, or the cause
  uint64_t maker = 0;  // Written: the maker's tag of the change written
};
// Writes the first kept change not written yet with `writerOf(its maker's
// tag)`, as far as the file takes it now.  A change that would replace a
// row changed after it was made writes nothing and counts as written.
// While another program holds the library's locks the step waits for them
// until `stopAsked` answers true, and then stops as for a held file.
KeptWrite writeFirstKeptChange(KeptCursor& cursor,
                               const std::function<FW::RefPtr<Shelvane_impl>(uint64_t maker)>& writerOf,
                               const std::function<bool()>& stopAsked);

}  // namespace lumeno::shelvane
