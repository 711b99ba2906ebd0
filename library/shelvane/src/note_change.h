// One change of the reader's notes as the entry table received it: which
// write, the book file and the record, and when it was made.  Kept whole,
// so a change the notes file could not take when it was made is made
// exactly as asked later, and never over a row changed after it.
#pragma once

#include <string>

#include "note_requests.h"
#include "shelvane/shelvane.h"

namespace lumeno::shelvane {

struct NoteChange {
  enum class Kind { Place, Add, Delete, Color, Memo };
  Kind kind = Kind::Add;
  BookFile file;
  ShelvaneReadInfo record{};
  // Seconds since 1970 (UTC), as rows' mark_time: a place's own time, any
  // other change's arrival; 0 when not known (a line of an older program).
  int64_t madeAt = 0;
};

// Whether a listed note is the one a change names: a bookmark at the
// change's place (or inside its range), a highlight or memo whose range
// overlaps the change's; both in the same content file.  The same rules
// the library's look-ups apply.
bool namesNote(const NoteChange& change, int32_t infoType, std::u16string_view content, int32_t markPosition,
               int32_t markPositionEnd);

}  // namespace lumeno::shelvane
