// One change of the reader's notes as the entry table received it: which
// write, the book file and the record, and where it stands in the order
// this machine's programs made their changes.  Kept whole, so a change the
// notes file could not take when it was made is made exactly as asked
// later, and never over a row changed after it.
#pragma once

#include <string>

#include "db/change_order.h"
#include "db/named_notes.h"
#include "note_requests.h"
#include "shelvane/shelvane.h"

namespace lumeno::shelvane {

struct NoteChange {
  enum class Kind { Place, Add, Delete, Color, Memo };
  Kind kind = Kind::Add;
  BookFile file;
  ShelvaneReadInfo record{};
  // Its change order (db/change_order.h): taken as it is written, or the
  // one it took as it was kept.
  library_files::ChangeOrder order = library_files::ChangeOrder::now();
};

// What the library's one rule of named notes (db/named_notes.h), which its
// writes apply too, looks at in a change; it points into the change.
NoteSpan spanOf(const NoteChange& change);

}  // namespace lumeno::shelvane
