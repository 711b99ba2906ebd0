// `KeptNoteChangesWriter`: the library module (libShelvane) held open for
// the shelf's life, so that note changes a reader kept while another
// program held the notes file, and could not write itself (it ended first,
// or was killed), are written by the shelf once the file frees, as by
// every program that has the library open.  Its end stops the module's
// writer after the change under way (what still waits stays on disk for
// the next program), before `main` returns.
// The module opens on a thread of its own: its opening checks the library
// files' schemas, and another program's hold of a file would make the
// window's start wait for it once more, after the window's own opening
// has waited its moment; and an end that comes while it opens gives up
// its wait for such a hold, so the shelf's end never waits on another
// program.
#pragma once

#include <atomic>
#include <thread>

struct Shelvane_Tag;

namespace lumeno::shelfapp {

class KeptNoteChangesWriter {
 public:
  KeptNoteChangesWriter();
  ~KeptNoteChangesWriter();
  KeptNoteChangesWriter(const KeptNoteChangesWriter&) = delete;
  KeptNoteChangesWriter& operator=(const KeptNoteChangesWriter&) = delete;

 private:
  Shelvane_Tag* module_ = nullptr;  // written by opening_ alone, read after its join
  std::atomic<bool> ending_ = false;
  std::thread opening_;
};

}  // namespace lumeno::shelfapp
