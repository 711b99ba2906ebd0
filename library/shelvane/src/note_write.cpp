// A note change's write, made now, kept or written from what was kept; see
// note_write.h for the locks it takes and how long it waits.
#include "note_write.h"

#include <mutex>

#include "db/change_order.h"
#include "db/library_lock.h"
#include "db/library_recovery.h"
#include "db/sqlite.h"
#include "shelvane_impl.h"
#include "waiting_note_writes.h"
#include "write_failure.h"

namespace lumeno::shelvane {

namespace {

// One try of a change: one of SHELVANE_WRITE_…, by the cause of this very
// write; `damaged` when SQLite found the notes file damaged.  A write
// refused without any failing call was refused by what the file holds (a
// note already covers its place, or its note is gone), not by the disk.
int tryOnce(Shelvane_impl& self, NoteChange& change, bool& damaged) {
  forgetSQLiteFailure();
  damaged = false;
  if (self.apply(change)) return SHELVANE_WRITE_DONE;
  // Taken at once, before any other call could hide it.
  const SQLiteFailure failure = lastSQLiteFailure();
  damaged = failure == SQLiteFailure::Damaged;
  return failure == SQLiteFailure::None ? SHELVANE_WRITE_REFUSED : writeFailureOf(failure);
}

// The notes file recovered as at a start, with no lock held; whether it is
// sound now.
bool recovered(Shelvane_impl& self) { return self.data()->getLibrary()->recoverDamagedNotes(); }

// Tells a kept file that was set aside, and what stood under the change
// order's name, once the caller let its locks go.
void tell(const std::optional<library_files::DamagedFile>& setAside) {
  if (setAside && !setAside->keptAs.empty()) library_files::recordSetAside(*setAside);
  library_files::tellSetAsideOrderFiles();
}

// Keeps the change on disk behind what waits; its maker lives until it is
// written.
int keep(Shelvane_impl& self, NoteChange& change) {
  WaitingNoteWrites& queue = WaitingNoteWrites::process();
  const uint64_t maker = queue.remember(FW::RefPtr<Shelvane_impl>(&self));
  std::optional<library_files::DamagedFile> setAside;
  int outcome = SHELVANE_WRITE_FAILED;
  {
    NamedMutex notes(ReadInfoDAO::kMutexName);
    std::lock_guard hold(notes);
    KeptChange kept{change, maker};
    outcome = appendKeptChange(keptNoteChangesFile(), kept, setAside);
  }
  tell(setAside);
  if (outcome == SHELVANE_WRITE_DONE)
    queue.wake();
  else
    queue.forget(maker);
  return outcome;
}

}  // namespace

int makeNoteChange(Shelvane_impl& self, NoteChange& change) {
  if (const std::optional<int> blocked = WaitingNoteWrites::process().blockingCause()) return *blocked;
  // Behind changes that wait (this program's or another's), a change waits
  // too: the file takes changes in the order they were made.
  if (!keptChangesWait(keptNoteChangesFile())) {
    BusyWait shortWait(BusyWait::kWindowWaitMs);
    bool damaged = false;
    int outcome = tryOnce(self, change, damaged);
    // A notes file damaged under the running program is recovered as at a
    // start, and the change made again, whole.
    if (damaged && recovered(self)) outcome = tryOnce(self, change, damaged);
    tell(std::nullopt);
    if (outcome != SHELVANE_WRITE_BUSY) return outcome;
  }
  return keep(self, change);
}

KeptWrite writeFirstKeptChange(KeptCursor& cursor,
                               const std::function<FW::RefPtr<Shelvane_impl>(uint64_t maker)>& writerOf,
                               const std::function<bool()>& stopAsked) {
  KeptWrite step;
  // Nothing under the name: nothing waits, and no lock is taken to see it.
  if (!keptChangesWait(keptNoteChangesFile())) {
    cursor.forget();
    return step;
  }
  std::optional<library_files::DamagedFile> setAside;
  FW::RefPtr<Shelvane_impl> writer;
  bool damaged = false;
  {
    library_files::LibraryLock locks(stopAsked);
    if (!locks.held()) {
      step.step = KeptWrite::Step::Stopped;
      step.outcome = SHELVANE_WRITE_BUSY;
      return step;
    }
    KeptChange kept;
    KeptLine line;
    if (nextKeptChange(keptNoteChangesFile(), cursor, kept, line, setAside) == KeptRead::Found) {
      writer = writerOf(kept.maker);
      BusyWait moment(kTryWaitMs, BusyWait::HeldMemory::Ignored);
      step.outcome = writer ? tryOnce(*writer, kept.change, damaged) : SHELVANE_WRITE_FAILED;
      // A change the file refuses was answered saved all the same: unless
      // the file holds it already, it is kept aside, never dropped.  Not
      // known while the file cannot be read: the change is tried again.
      if (step.outcome == SHELVANE_WRITE_REFUSED) {
        forgetSQLiteFailure();
        const std::optional<bool> holds = writer->holdsAlready(kept.change);
        if (!holds)
          step.outcome = writeFailureOf(lastSQLiteFailure());
        else if (!*holds)
          step.outcome = setAsideRefusedChange(keptNoteChangesFile(), kept, writer->bookTitle(kept.change.file));
      }
      if (step.outcome == SHELVANE_WRITE_DONE || step.outcome == SHELVANE_WRITE_REFUSED) {
        // A mark that could not be made leaves the change to be written
        // again, which writes the same notes.
        markKeptChangeWritten(cursor, line);
        step.step = KeptWrite::Step::Written;
        step.maker = kept.maker;
      } else {
        step.step = KeptWrite::Step::Stopped;
      }
    }
  }
  tell(setAside);
  // Tried again after the pause for a held file once it is sound again.
  // The recovery holds both locks: it too waits a moment only for a hold.
  if (damaged) {
    BusyWait moment(kTryWaitMs, BusyWait::HeldMemory::Ignored);
    step.outcome = recovered(*writer) ? SHELVANE_WRITE_BUSY : SHELVANE_WRITE_FAILED;
  }
  return step;
}

}  // namespace lumeno::shelvane
