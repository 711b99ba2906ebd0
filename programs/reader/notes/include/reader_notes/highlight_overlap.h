// Whether a new highlight or memo may cover a range of the book.  The
// library refuses a range that touches a stored highlight or memo (one that
// holds its start, holds its end, or lies inside it), so the reader asks the
// same question before it draws a mark: a mark the library would refuse
// would otherwise be drawn now and gone at the next re-apply.
#pragma once

#include <vector>

#include "reader/reading_notes.h"

namespace Qorin {

// The first highlight or memo of the list that the range [start, end]
// collides with, or null.
const CScrap* FindCollidingNote(const std::vector<CScrap>& notes, ObjectIndex start, ObjectIndex end);

}  // namespace Qorin
