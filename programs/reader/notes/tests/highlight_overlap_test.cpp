// The reader refuses exactly the ranges the library refuses.
#include "reader_notes/highlight_overlap.h"

#include <gtest/gtest.h>

namespace Qorin {
namespace {

CScrap Note(int32_t kind, int32_t start, int32_t end) {
  CScrap note;
  note.kind = kind;
  note.start = {start};
  note.end = {end};
  return note;
}

TEST(HighlightOverlap, RangesTouchingAStoredHighlightOrMemoCollide) {
  const std::vector<CScrap> notes = {Note(kNoteBookmark, 0, 500), Note(kNoteHighlight, 100, 200),
                                     Note(kNoteMemo, 300, 400)};
  struct Case {
    int32_t start, end;
    const CScrap* expected;
  };
  const Case cases[] = {
      {120, 150, &notes[1]},  // strictly inside
      {100, 200, &notes[1]},  // equal
      {50, 120, &notes[1]},   // holds the start
      {150, 250, &notes[1]},  // holds the end
      {50, 250, &notes[1]},   // covers it
      {50, 100, &notes[1]},   // ends where it starts: the library counts that
      {200, 250, nullptr},    // starts where it ends
      {320, 330, &notes[2]},  // memos count too
      {10, 90, nullptr},      // only a bookmark there
      {410, 450, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindCollidingNote(notes, ObjectIndex{c.start}, ObjectIndex{c.end}), c.expected) << c.start << "-" << c.end;
}

}  // namespace
}  // namespace Qorin
