// The collision rule of new highlights and memos (see highlight_overlap.h).
#include "reader_notes/highlight_overlap.h"

namespace Qorin {

const CScrap* FindCollidingNote(const std::vector<CScrap>& notes, ObjectIndex start, ObjectIndex end) {
  for (const CScrap& note : notes) {
    if (!note.placed || !IsMarkKind(note.kind)) continue;
    const bool holdsStart = note.start <= start && start < note.end;
    const bool holdsEnd = note.start <= end && end < note.end;
    const bool liesInside = note.start > start && note.end <= end;
    if (holdsStart || holdsEnd || liesInside) return &note;
  }
  return nullptr;
}

}  // namespace Qorin
