// `WaitingNoteWrites`: the note changes of this process that found the
// notes file held by another program (a synchronisation, a backup, the
// sqlite3 tool), kept in the order they were made and written, each once,
// by a thread of their own as soon as the file frees, so the reader's
// window never waits for the other program.  While any change waits, later
// changes wait behind it, so the file takes them in the order made.
//
// A waiting change whose write fails for another cause (a full disk, a
// read-only folder, a disk error) stays first and is tried again; until it
// is written the cause is answered to every new change, which is then not
// kept (the caller tells the person).  A change the file refuses when its
// turn comes (its note is gone) is dropped: there is nothing to write.
//
// The changes live with the process, not with a module object: a book
// closed, or its object released, leaves its changes to be written.  The
// process's end (end()) does not wait for the held file: what still waits
// is kept on disk (kept_note_changes.h), and the next program to open the
// library writes it before any change of its own, under the notes file's
// cross-process mutex, so each is written once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "note_change.h"

namespace lumeno::shelvane {

class WaitingNoteWrites {
 public:
  // Each try waits for the held file only a moment (kTryWaitMs): a try
  // holds the notes file's lock, which the window's thread takes for every
  // read, so between tries the thread waits without it.
  static constexpr int kTryWaitMs = 50;
  static constexpr std::chrono::milliseconds kHeldPause{200};
  // Between two tries of a change whose write failed for a cause other
  // than the held file.
  static constexpr std::chrono::milliseconds kRetryPause{500};
  // How long a library open writes kept changes itself before it leaves
  // the rest to the thread (the lists and the place show them meanwhile).
  static constexpr std::chrono::milliseconds kOpenWrites{200};

  // A change's write, made on the thread (under a BusyWait of kTryWaitMs):
  // one of SHELVANE_WRITE_….
  using Write = std::function<int(const NoteChange&)>;

  static WaitingNoteWrites& process();
  ~WaitingNoteWrites();

  // The program's end: stops the thread (after the try under way, a moment
  // at most) and keeps on disk what is still not written; a change made
  // later is kept at the next end (the destructor's, at the latest).  A
  // program calls it before its exit, so that the thread is not writing
  // while the process's static objects are destroyed.
  void end();

  // Whether a change waits; then a new change must wait behind it.
  bool holdsChanges() const;
  // The cause that keeps the first change from its write, other than the
  // held file; nothing while the file is only held or nothing waits.
  std::optional<int> blockingCause() const;
  void add(NoteChange change, Write write);
  // The waiting changes of one book file, in the order made.
  std::vector<NoteChange> changesOf(const BookFile& file) const;
  // The changes an ended program kept on disk, if any: written now with
  // `write` as far as the file takes them at once (for kOpenWrites at
  // most), the rest by the thread before any change of this process.
  void takeKeptChanges(Write write);

 private:
  struct Waiting {
    NoteChange change;
    Write write;
  };
  WaitingNoteWrites() = default;
  void run();
  // Writes the kept changes in order, each removed from the file once
  // written; DONE when none is left, else the outcome that stopped them.
  // Stops (BUSY) at `until`, leaving the rest.
  static int writeKept(const std::filesystem::path& file, const Write& write, std::vector<NoteChange>& left,
                       std::chrono::steady_clock::time_point until);
  // What waits at the end goes to the kept file, after what it holds.
  void keepUnwritten();

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Waiting> waiting_;
  // The kept file of the library the changes were made in.
  std::filesystem::path keptFile_;
  // While kept changes wait on disk: their write, and a copy to show.
  Write keptWrite_;
  std::vector<NoteChange> kept_;
  std::optional<int> blockingCause_;
  bool ending_ = false;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace lumeno::shelvane
