// `WaitingNoteWrites`: the queue of the note changes kept for the notes
// file while another program held it (kept_note_changes.h), this program's
// and those another program kept and could not write (it ended, or was
// killed).  Its thread writes them one at a time, in the order made, as
// soon as the file frees (note_write.h: one change under the library's
// locks, which go between changes), so neither the reader's window nor
// another program's open waits behind the whole file.  While the library is
// open the thread also looks at the kept file now and then, so changes
// another program left are taken while this one runs, not only at an open.
//
// A kept change whose write fails for another cause (a full disk, a
// read-only folder, a disk error) stays first and is tried again; until it
// is written the cause is answered to every new change, which is then not
// kept (the caller tells the person).  A change the file refuses when its
// turn comes (its note is gone) has nothing to write.
//
// A change made here is written by the module object that made it (which
// lives until then), so it goes to the store as any change does; one that
// another program kept is written by an object of this library that leaves
// it to the book's next synchronisation (the member it was made under is
// not known here).  The process's end stops the thread after the change
// under way: what still waits is on disk already.  Neither the end nor a
// close waits on another program: a look that waits for another program's
// hold on the library's locks gives the wait up when either asks.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "db/ref_count.h"
#include "shelf/vantiro_shelf.h"

class Shelvane_impl;

namespace lumeno::shelvane {

class WaitingNoteWrites {
 public:
  static constexpr std::chrono::milliseconds kHeldPause{200};
  // Between two tries of a change whose write failed for a cause other
  // than the held file.
  static constexpr std::chrono::milliseconds kRetryPause{500};
  // How often an open library looks for changes another program kept
  // while nothing waits here.
  static constexpr std::chrono::milliseconds kWatchPause{1000};

  static WaitingNoteWrites& process();
  ~WaitingNoteWrites();

  // The library was opened over `data`: changes found kept are written
  // with an object of it, and the thread runs while the library is open.
  void libraryOpened(const FW::RefPtr<shelf::VantiroShelf>& data);
  // Its last module object was released (called outside the caller's
  // locks, and in any order with an opening made after the release): a
  // thread that only looks for changes ends (joined here, after its look
  // under way); one that writes changes ends once nothing waits.
  void libraryClosed();
  // The program's end: stops the thread (after the try under way, a moment
  // at most); no thread starts afterwards.  A program calls it before its
  // exit, so that the thread is not writing while the process's static
  // objects are destroyed.
  void end();

  // The cause that keeps the first change from its write, other than the
  // held file; nothing while the file is only held or nothing waits.
  std::optional<int> blockingCause() const;
  // A change of `maker` is about to be kept: the tag its line carries,
  // under which the object lives until the change is written.
  uint64_t remember(FW::RefPtr<Shelvane_impl> maker);
  // The change of that tag was not kept after all.
  void forget(uint64_t tag);
  // A change was kept: the thread takes it as soon as the file frees.
  void wake();

 private:
  struct Maker {
    uint64_t order;  // when remembered
    FW::RefPtr<Shelvane_impl> object;
  };
  WaitingNoteWrites();
  void run();
  // Starts the thread unless it runs or the program ends; under lock_.
  // The thread of an earlier run that ended is handed back to be joined.
  std::thread startLocked();
  FW::RefPtr<Shelvane_impl> writerOf(uint64_t tag);

  mutable std::mutex lock_;
  std::condition_variable changed_;
  // Writes the changes kept by no live object of this program.
  FW::RefPtr<Shelvane_impl> writer_;
  std::unordered_map<uint64_t, Maker> makers_;
  // Tags are unique across programs: a random start, counted up.
  uint64_t nextTag_;
  uint64_t remembered_ = 0;
  std::optional<int> blockingCause_;
  int openings_ = 0;  // the library's openings not closed yet
  // Closes and the end waiting for the look under way: it gives up a wait
  // for another program's hold.  Read by the look without lock_.
  std::atomic<int> stopsAsked_ = 0;
  bool woken_ = false;
  bool writing_ = false;  // the thread's last look found changes to write
  bool ending_ = false;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace lumeno::shelvane
