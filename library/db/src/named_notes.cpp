// Which notes a note change names (db/named_notes.h).
#include "db/named_notes.h"

#include <numeric>
#include <optional>

#include "db/readinfo.h"

namespace {

// Decides which stored notes a change speaks of, in two steps. First each note is tested against
// the change by type, content and place; then the covered notes are narrowed to those named. A
// bookmark change names every covered note, while a highlight or memo change names at most one.
bool isRangeNote(int32_t infoType) { return infoType == ReadInfoDTO::kHighlight || infoType == ReadInfoDTO::kMemo; }

}  // namespace

bool changeCoversNote(const NoteSpan& change, const NoteSpan& note) {
  const int64_t start = change.markPosition;
  const int64_t end = change.markPositionEnd;
  if (change.infoType == ReadInfoDTO::kBookmark) {
    if (note.infoType != ReadInfoDTO::kBookmark || (!change.content.empty() && change.content != note.content))
      return false;
    // With an end the range is half open: 100 to 200 takes a bookmark at 199 but not one at 200.
    // An end of 0 means a single place.
    return end != 0 ? note.markPosition >= start && note.markPosition < end : note.markPosition == start;
  }
  if (!isRangeNote(change.infoType) || !isRangeNote(note.infoType) || change.content != note.content) return false;
  const int64_t from = note.markPosition, to = note.markPositionEnd;
  // With a note at 10 to 20, a change 20 to 30 misses it, but a change 0 to 10 covers it, because
  // the note holds the change's end.
  return (from <= start && to > start) || (from <= end && to > end) || (from > start && to <= end);
}

std::vector<size_t> namedAmongCovered(const NoteSpan& change, std::span<const NoteSpan> covered) {
  if (change.infoType == ReadInfoDTO::kBookmark) {
    std::vector<size_t> all(covered.size());
    std::iota(all.begin(), all.end(), size_t(0));
    return all;
  }
  if (covered.empty()) return {};
  const auto firstWhere = [&](auto&& chosen) -> std::optional<size_t> {
    for (size_t at = 0; at < covered.size(); ++at)
      if (chosen(covered[at])) return at;
    return std::nullopt;
  };
  // A change that knows its note names that one, or none once it is gone:
  // a change made again (a kept change written twice) never reaches
  // another.
  if (change.id != 0) {
    const auto byId = firstWhere([&](const NoteSpan& note) { return note.id == change.id; });
    return byId ? std::vector<size_t>{*byId} : std::vector<size_t>{};
  }
  if (const auto exact = firstWhere([&](const NoteSpan& note) {
        return note.markPosition == change.markPosition && note.markPositionEnd == change.markPositionEnd;
      }))
    return {*exact};
  // Without an exact match the caller's order decides.
  return {0};
}
