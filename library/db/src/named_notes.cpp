// Which notes a note change names (db/named_notes.h).
#include "db/named_notes.h"

#include "db/readinfo.h"

namespace {

bool isRangeNote(int32_t infoType) { return infoType == ReadInfoDTO::kHighlight || infoType == ReadInfoDTO::kMemo; }

}  // namespace

bool changeNamesNote(const NoteSpan& change, const NoteSpan& note) {
  const int64_t start = change.markPosition;
  const int64_t end = change.markPositionEnd;
  if (change.infoType == ReadInfoDTO::kBookmark) {
    if (note.infoType != ReadInfoDTO::kBookmark || (!change.content.empty() && change.content != note.content))
      return false;
    return end != 0 ? note.markPosition >= start && note.markPosition < end : note.markPosition == start;
  }
  if (!isRangeNote(change.infoType) || !isRangeNote(note.infoType) || change.content != note.content) return false;
  const int64_t from = note.markPosition, to = note.markPositionEnd;
  return (from <= start && to > start) || (from <= end && to > end) || (from > start && to <= end);
}
