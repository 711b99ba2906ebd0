// `KeptNoteChangesWriter`: the library module (libShelvane) held open for
// the shelf's life, so that note changes a reader kept while another
// program held the notes file, and could not write itself (it ended first,
// or was killed), are written by the shelf once the file frees, as by
// every program that has the library open.  Its end stops the module's
// writer after the change under way (what still waits stays on disk for
// the next program), before `main` returns.
#pragma once

struct Shelvane_Tag;

namespace lumeno::shelfapp {

class KeptNoteChangesWriter {
 public:
  KeptNoteChangesWriter();
  ~KeptNoteChangesWriter();
  KeptNoteChangesWriter(const KeptNoteChangesWriter&) = delete;
  KeptNoteChangesWriter& operator=(const KeptNoteChangesWriter&) = delete;

 private:
  Shelvane_Tag* module_;
};

}  // namespace lumeno::shelfapp
